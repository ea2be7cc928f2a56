/*
 * Decides which entries of an instance folder go when its instance ends or is swept. Only names of
 * the forms an instance makes count as its own. A finished file that was dragged is kept together
 * with its mark while the mark is recent enough. drag_out_entries returns the filter that
 * end_claim and sweep_ended_instances apply, and the sweep's cutoff is now minus
 * kDraggedFilesKept.
 */
#include "framework/drag_out_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace fw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPart = ".part", kMark = ".dragged";

// At least one character, all ASCII digits; no sign and no length limit.
bool is_number(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// One of the entries an instance makes in its folder, of the kind it makes it.
bool is_own_entry(const FolderEntry& entry) {
  const std::string_view name = entry.name;
  // Only numbered folders and regular <n>.part or <n>.dragged files count; links and other types
  // are left alone.
  if (entry.type == fs::file_type::directory) return is_number(name);
  if (entry.type != fs::file_type::regular) return false;
  for (std::string_view suffix : {kPart, kMark})
    if (name.ends_with(suffix) && is_number(name.substr(0, name.size() - suffix.size()))) return true;
  return false;
}

bool changed_since(const OwnFolder& folder, const std::string& name, fs::file_time_type since) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW stats the entry itself; a failed stat counts as unchanged, so that file is
  // not kept.
  if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  using namespace std::chrono;
  const auto when = system_clock::time_point(duration_cast<system_clock::duration>(
      seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
  // The mtime goes through system_clock into file_clock so it can be compared with kept_since.
  return file_clock::from_sys(when) >= since;
}

}  // namespace

OwnEntries drag_out_entries(fs::file_time_type kept_since) {
  return [kept_since](const OwnFolder& folder, const std::vector<FolderEntry>& entries) {
    std::set<std::string> keep;
    for (const FolderEntry& entry : entries) {
      // Example: 4.dragged, own and changed at or after the cutoff, with a folder 4 beside it,
      // keeps both 4 and 4.dragged.
      if (!entry.name.ends_with(kMark) || !is_own_entry(entry) || !changed_since(folder, entry.name, kept_since)) continue;
      const std::string stem = entry.name.substr(0, entry.name.size() - kMark.size());
      const bool finished = std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& e) {
        return e.name == stem && e.type == fs::file_type::directory;
      });
      // Keeping the mark too lets a later sweep judge the same file by the same time.
      if (finished) keep.insert({stem, entry.name});
    }
    std::vector<std::string> gone;
    for (const FolderEntry& entry : entries)
      if (is_own_entry(entry) && !keep.count(entry.name)) gone.push_back(entry.name);
    return gone;
  };
}

void sweep_ended_drag_out_instances(const OwnFolder& parent) {
  sweep_ended_instances(parent, drag_out_entries(fs::file_time_type::clock::now() - kDraggedFilesKept));
}

}  // namespace fw
