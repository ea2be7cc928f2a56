// Real files for what a page drags out of its window: other programs on Linux take a
// text/uri-list of file:// addresses, not the engine's own download drag.
#pragma once

#include "framework/error.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// Where the private origin takes a page's bytes: this prefix, a slot and a file name.
inline constexpr std::string_view kDragOutPath = "/.fw-drag-out/";
// The page sends a file in slices of this many bytes.
inline constexpr std::uint64_t kDragOutSlice = 4 << 20;

// A slice of a file that a page sends: its bytes belong at `offset` of a file of `size` bytes.
struct DragOutSlice {
  std::string slot, name;
  std::uint64_t offset = 0, size = 0;
};

class DragOutFiles {
 public:
  // `parent` is a private folder of the application's own. This instance keeps its
  // files in a folder of its own below it (made with the first file); what ended
  // instances left there is cleared now.
  explicit DragOutFiles(std::string parent);
  DragOutFiles(const DragOutFiles&) = delete;
  DragOutFiles& operator=(const DragOutFiles&) = delete;
  // Files that were never dragged go; dragged ones stay.
  ~DragOutFiles();

  // On the main thread, with the file's file:// address once the last slice is in, an
  // empty text before; an error drops the file.
  using Written = std::function<void(Expected<std::string>)>;

  // Writes `bytes` on a worker thread. A slice at offset 0 starts the slot's file anew
  // (its earlier file goes, unless it was dragged); each later one must begin where the
  // written bytes end. Until its last byte is in, the file has a name nobody is given.
  void receive(DragOutSlice slice, GInputStream* bytes, Written written);

  // The window handed `uri` to a drop target: if it names a file of this instance, the
  // file stays when the program ends.
  void mark_dragged(std::string_view uri);

  // This instance's folder; empty until the first file.
  const std::string& folder() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace fw
