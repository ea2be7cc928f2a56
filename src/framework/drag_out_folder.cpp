#include "framework/drag_out_folder.h"

#include "framework/instance_lock.h"

#include <set>
#include <vector>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

namespace {

// Read whole before anything is removed from the folder.
std::vector<fs::path> entries_of(const std::string& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) found.push_back(it->path());
  return found;
}

}  // namespace

bool clear_instance_folder(const std::string& folder, fs::file_time_type kept_since) {
  constexpr std::string_view kMark = ".dragged";
  std::error_code ec;
  if (fs::is_symlink(folder, ec)) return fs::remove(folder, ec);  // nothing of ours lies behind it
  std::set<std::string> keep;
  const std::vector<fs::path> entries = entries_of(folder);
  for (const fs::path& entry : entries) {
    const std::string name = entry.filename().string();
    if (!name.ends_with(kMark) || fs::last_write_time(entry, ec) < kept_since || ec) continue;
    const std::string stem = name.substr(0, name.size() - kMark.size());
    if (!fs::is_directory(folder + "/" + stem, ec)) continue;
    keep.insert(stem);
    keep.insert(name);
  }
  for (const fs::path& entry : entries)
    if (!keep.count(entry.filename().string())) fs::remove_all(entry, ec);
  if (keep.empty()) fs::remove_all(folder, ec);
  return !fs::exists(folder, ec);
}

void sweep_ended_instances(const std::string& parent) {
  const auto kept_since = fs::file_time_type::clock::now() - kDraggedFilesKept;
  std::error_code ec;
  for (const fs::path& path : entries_of(parent)) {
    if (path.extension() == ".lock") {
      const UniqueFd lock = lock_if_free(path.string());
      const std::string folder = (path.parent_path() / path.stem()).string();
      // Unlinked while still held, so that no instance can lock it in between.
      if (lock && clear_instance_folder(folder, kept_since)) fs::remove(path, ec);
    } else if (fs::is_directory(path, ec) && !fs::exists(path.string() + ".lock", ec)) {
      clear_instance_folder(path.string(), kept_since);  // no instance holds a folder without a lock
    }
  }
}

}  // namespace fw
