#include "framework/drag_out_folder.h"

#include "framework/instance_lock.h"

#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace fw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPart = ".part", kMark = ".dragged";

// A link is taken as a link, never as what it leads to.
fs::file_type type_of(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type();
}

struct Found {
  std::string name;
  fs::file_type type;
};

// Read whole before anything is removed from the folder.
std::vector<Found> entries_of(const std::string& folder) {
  std::vector<Found> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    found.push_back({it->path().filename().string(), it->symlink_status(ec).type()});
  return found;
}

bool is_number(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// One of the entries an instance makes in its folder, of the kind it makes it.
bool is_own_entry(const Found& entry) {
  const std::string_view name = entry.name;
  if (entry.type == fs::file_type::directory) return is_number(name);
  if (entry.type != fs::file_type::regular) return false;
  for (std::string_view suffix : {kPart, kMark})
    if (name.ends_with(suffix) && is_number(name.substr(0, name.size() - suffix.size()))) return true;
  return false;
}

}  // namespace

bool clear_instance_folder(const std::string& folder, fs::file_time_type kept_since) {
  const fs::path path(folder);
  if (type_of(path.parent_path()) != fs::file_type::directory) return false;  // reached through a link
  const fs::file_type type = type_of(path);
  if (type != fs::file_type::directory) return type == fs::file_type::not_found;  // a link or a file is not ours
  std::error_code ec;
  std::set<std::string> keep;
  const std::vector<Found> entries = entries_of(folder);
  for (const Found& entry : entries) {
    if (!entry.name.ends_with(kMark) || !is_own_entry(entry)) continue;
    if (fs::last_write_time(path / entry.name, ec) < kept_since || ec) continue;
    const std::string stem = entry.name.substr(0, entry.name.size() - kMark.size());
    if (type_of(path / stem) != fs::file_type::directory) continue;
    keep.insert(stem);
    keep.insert(entry.name);
  }
  // remove_all takes a link within a finished file's folder as the link alone.
  for (const Found& entry : entries)
    if (is_own_entry(entry) && !keep.count(entry.name)) fs::remove_all(path / entry.name, ec);
  return fs::remove(path, ec);  // only when empty: what is not ours stays, and its folder with it
}

void sweep_ended_drag_out_instances(const std::string& parent) {
  const auto kept_since = fs::file_time_type::clock::now() - kDraggedFilesKept;
  sweep_ended_instances(parent, [kept_since](const std::string& folder) { return clear_instance_folder(folder, kept_since); });
}

}  // namespace fw
