#include "framework/dropped_file_links.h"

#include "framework/gobject_ptr.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace fw {

namespace fs = std::filesystem;

namespace {

bool plain_extension(std::string_view ext) {
  if (ext.empty() || ext.size() > 16) return false;
  for (char c : ext)
    if (!g_ascii_isalnum(c)) return false;
  return true;
}

// "<n>" or "<n>.<extension>", as link_name makes them.
bool is_link_name(std::string_view name) {
  const auto digits = std::min(name.find_first_not_of("0123456789"), name.size());
  if (digits == 0 || digits > 20) return false;
  return digits == name.size() || (name[digits] == '.' && plain_extension(name.substr(digits + 1)));
}

// The links in `folder` go, then the folder itself if nothing else is in it; answers
// whether it is gone. No link is followed, and anything not named as a link is left alone.
bool clear_link_folder(const std::string& folder) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(folder, ec).type();
  if (type != fs::file_type::directory) return type == fs::file_type::not_found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_link_name(it->path().filename().string()) && it->is_symlink(ec)) fs::remove(it->path(), ec);
  return fs::remove(folder, ec);
}

}  // namespace

bool plain_path(const std::string& path) {
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == '%' || c == '#' || c == '?') return false;
  return true;
}

std::string link_name(unsigned long n, const std::string& path) {
  const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
  const auto dot = base.rfind('.');
  const std::string number = std::to_string(n);
  if (dot == std::string_view::npos || dot == 0 || !plain_extension(base.substr(dot + 1))) return number;
  return number + "." + std::string(base.substr(dot + 1));
}

DroppedFileLinks::DroppedFileLinks(std::vector<std::string> parents) {
  for (auto& parent : parents) {
    if (!plain_path(parent)) continue;
    parent_ = std::move(parent);
    sweep_ended_instances(parent_, clear_link_folder);
    return;
  }
}

DroppedFileLinks::~DroppedFileLinks() {
  if (!claim_) return;
  if (clear_link_folder(claim_->folder)) ::unlink(claim_->lock_path.c_str());
}

Status DroppedFileLinks::claim_folder() {
  if (claim_) return std::nullopt;
  if (parent_.empty()) return Error{"dropped files: no folder whose path the engine takes as it stands"};
  // The runtime folder's application folder may be missing; the claim makes the last.
  GCharPtr above(g_path_get_dirname(parent_.c_str()));
  if (g_mkdir_with_parents(above.get(), 0700) != 0)
    return Error{"dropped files: cannot create " + std::string(above.get()) + ": " + std::strerror(errno)};
  auto made = claim_instance_folder(parent_);
  if (!made.ok()) return Error{"dropped files: " + made.error().debug};
  claim_.emplace(std::move(made.value()));
  return std::nullopt;
}

Expected<std::vector<LinkedFile>> DroppedFileLinks::link(const std::vector<std::string>& paths) {
  if (auto error = claim_folder()) return *error;
  std::vector<LinkedFile> linked;
  for (const auto& path : paths) {
    std::string link = claim_->folder + "/" + link_name(next_++, path);
    if (::symlink(path.c_str(), link.c_str()) != 0) {
      const std::string why = std::strerror(errno);
      for (const auto& made : linked) ::unlink(made.link.c_str());
      return Error{"dropped files: cannot link " + link + ": " + why};
    }
    GCharPtr name(g_filename_display_basename(path.c_str()));
    linked.push_back({std::move(link), name.get()});
  }
  return linked;
}

}  // namespace fw
