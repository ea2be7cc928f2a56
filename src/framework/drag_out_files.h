// Real files for what a page drags out of its window: other programs on Linux take a
// text/uri-list of file:// addresses, not the engine's own download drag.
#pragma once

#include "framework/error.h"

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace fw {

// Where the private origin takes a page's bytes: this prefix, a slot and a file name.
inline constexpr std::string_view kDragOutPath = "/.fw-drag-out/";

class DragOutFiles {
 public:
  // `parent` is a private folder of the application's own; this process keeps its
  // files in a folder of its own below it. Folders left by processes that ended
  // without clearing up are removed now.
  explicit DragOutFiles(std::string parent);
  DragOutFiles(const DragOutFiles&) = delete;
  DragOutFiles& operator=(const DragOutFiles&) = delete;
  ~DragOutFiles() { remove_all(); }

  // Writes `bytes` as `name` for `slot`, replacing what the slot held before; answers
  // the file's address (file://...).
  Expected<std::string> put(std::string_view slot, std::string_view name, GInputStream* bytes);

  // Removes every file of this process.
  void remove_all();

  const std::string& folder() const { return folder_; }

 private:
  std::string parent_, folder_;
};

}  // namespace fw
