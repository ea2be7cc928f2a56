/*
 * Bisects the path-sorted entries; an entry with matching path but null data counts as absent.
 */
#include "framework/file_table.h"

#include <algorithm>

namespace fw {

const FileEntry* FileTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const FileEntry& e, std::string_view p) { return e.path < p; });
  return it != entries.end() && it->path == path && it->data ? &*it : nullptr;
}

}  // namespace fw
