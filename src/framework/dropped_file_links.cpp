/*
 * Hands the page symlinks to dropped files under plain numbered names, in a folder this instance
 * claims on the first drop. The constructor sweeps links left by ended instances, in
 * <runtime>/<name>/dropped and in <temporary>/<name>-dropped-XXXXXX folders. claim_folder tries
 * the runtime folder first, then makes a fresh temporary one. link numbers the links from next_
 * and undoes the whole batch on the first failure. The destructor removes this instance's links,
 * and its temporary folder once that is empty.
 */
#include "framework/dropped_file_links.h"

#include "framework/gobject_ptr.h"

#include <fcntl.h>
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
  // 1 to 16 ASCII letters or digits.
  if (ext.empty() || ext.size() > 16) return false;
  for (char c : ext)
    if (!g_ascii_isalnum(c)) return false;
  return true;
}

// "<n>" or "<n>.<extension>", as link_name makes them.
bool is_link_name(std::string_view name) {
  // Example: "12.wav" passes; "12" passes; "x1", ".wav" and "12." fail. Twenty digits hold any
  // 64-bit unsigned number.
  const auto digits = std::min(name.find_first_not_of("0123456789"), name.size());
  if (digits == 0 || digits > 20) return false;
  return digits == name.size() || (name[digits] == '.' && plain_extension(name.substr(digits + 1)));
}

// The links that an instance made in its folder: nothing else there is taken for one.
std::vector<std::string> own_links(const OwnFolder&, const std::vector<FolderEntry>& entries) {
  std::vector<std::string> links;
  for (const FolderEntry& entry : entries)
    if (entry.type == fs::file_type::symlink && is_link_name(entry.name)) links.push_back(entry.name);
  return links;
}

// <runtime>/<name>/dropped, each of them a folder of the user's own.
Expected<OwnFolder> runtime_parent(const std::string& runtime, const std::string& name) {
  // The whole path must be plain, because links made below it are handed to the engine by path.
  if (!g_path_is_absolute(runtime.c_str()) || !plain_path(runtime + "/" + name + "/dropped"))
    return Error{"the runtime folder's path is not one the engine takes as it stands"};
  auto top = OwnFolder::open(runtime);
  if (!top.ok()) return top.error();
  auto app = top.value().make_below(name);
  if (!app.ok()) return app.error();
  return app.value().make_below("dropped");
}

}  // namespace

bool plain_path(const std::string& path) {
  // Invalid UTF-8 fails first, then any byte below 0x20, DEL, '%', '#' or '?'. Example: "/run/a b"
  // passes and "/tmp/50%" fails.
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == '%' || c == '#' || c == '?') return false;
  return true;
}

std::string link_name(unsigned long n, const std::string& path) {
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the base.
  const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
  const auto dot = base.rfind('.');
  const std::string number = std::to_string(n);
  // A leading dot or a non-plain extension gives the number alone. Example: n 3 with "/x/Take
  // 1.wav" gives "3.wav", "/x/.bashrc" gives "3" and "/x/a.tar.gz" gives "3.gz".
  if (dot == std::string_view::npos || dot == 0 || !plain_extension(base.substr(dot + 1))) return number;
  return number + "." + std::string(base.substr(dot + 1));
}

DroppedFileLinks::DroppedFileLinks(std::string runtime, std::string temporary, std::string name)
    : temporary_(std::move(temporary)), prefix_(name + "-dropped-") {
  // When the runtime folder cannot be had, in_runtime_ stays empty and the claim is made in
  // temporary.
  if (auto dropped = runtime_parent(runtime, name); dropped.ok()) {
    sweep_ended_instances(dropped.value(), own_links);
    in_runtime_.emplace(std::move(dropped.value()));
  }
  // The temporary folder is swept whether or not the runtime folder was found.
  sweep_temporary();
}

DroppedFileLinks::~DroppedFileLinks() {
  if (!claim_) return;
  end_claim(*claim_, own_links);
  if (claimed_in_temporary_) ::rmdir(claim_->parent.path().c_str());  // only when empty
}

// The temporary folders of ended instances, each found by its name and taken only when
// it is the user's own; one goes once its instance's links have gone.
void DroppedFileLinks::sweep_temporary() const {
  const UniqueFd temporary(::open(temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A temporary folder that cannot be opened leaves nothing to sweep.
  if (!temporary) return;
  for (const FolderEntry& entry : folder_entries(temporary.get())) {
    // Only folders named prefix plus six characters match the <prefix>XXXXXX form.
    if (entry.type != fs::file_type::directory || !entry.name.starts_with(prefix_) ||
        entry.name.size() != prefix_.size() + 6)
      continue;
    auto folder = OwnFolder::open(temporary_ + "/" + entry.name);
    // A folder with nothing of an ended instance in it may be a new one, not yet claimed.
    if (folder.ok() && sweep_ended_instances(folder.value(), own_links))
      ::unlinkat(temporary.get(), entry.name.c_str(), AT_REMOVEDIR);
  }
}

Expected<InstanceClaim> DroppedFileLinks::claim_in_temporary() const {
  if (!plain_path(temporary_)) return Error{"no folder whose path the engine takes as it stands"};
  auto folder = OwnFolder::make_unique(temporary_, prefix_);
  if (!folder.ok()) return folder.error();
  const std::string path = folder.value().path();
  auto claim = claim_instance_folder(std::move(folder.value()));
  // A folder that was made but could not be claimed is removed again.
  if (!claim.ok()) ::rmdir(path.c_str());
  return claim;
}

Status DroppedFileLinks::claim_folder() {
  if (claim_) return std::nullopt;
  if (in_runtime_) {
    // The runtime folder is tried once: in_runtime_ is moved and reset whatever the result, so a
    // failure there falls back to the temporary folder now and on later calls.
    auto made = claim_instance_folder(std::move(*in_runtime_));
    in_runtime_.reset();
    if (made.ok()) {
      claim_.emplace(std::move(made.value()));
      return std::nullopt;
    }
  }
  auto made = claim_in_temporary();
  if (!made.ok()) return Error{"dropped files: " + made.error().debug};
  claim_.emplace(std::move(made.value()));
  // Lets the destructor try to remove the claim's parent.
  claimed_in_temporary_ = true;
  return std::nullopt;
}

Expected<std::vector<LinkedFile>> DroppedFileLinks::link(const std::vector<std::string>& paths) {
  if (auto error = claim_folder()) return *error;
  std::vector<LinkedFile> linked;
  for (const auto& path : paths) {
    // next_ advances even when a link fails, so a number is not used twice.
    const std::string name = link_name(next_++, path);
    if (::symlinkat(path.c_str(), claim_->folder.fd(), name.c_str()) != 0) {
      // errno is read before the removals below can change it.
      const std::string why = std::strerror(errno);
      // The links made earlier in this call are removed, so a failed call leaves none behind.
      for (const auto& made : linked) claim_->folder.remove(fs::path(made.link).filename());
      return Error{"dropped files: cannot link " + claim_->folder.path() + "/" + name + ": " + why};
    }
    GCharPtr shown(g_filename_display_basename(path.c_str()));
    linked.push_back({claim_->folder.path() + "/" + name, shown.get()});
  }
  return linked;
}

}  // namespace fw
