// Constant table of built-in files, generated at build time (tools/embed).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace fw {

struct FileEntry {
  std::string_view path;  // "/dir/name.ext", the exact key
  const char* data;       // one brotli stream
  std::size_t size;
};

// Entries sorted by path in byte order; a lookup bisects and allocates nothing.
struct FileTable {
  std::span<const FileEntry> entries;

  const FileEntry* find(std::string_view path) const;
};

}  // namespace fw
