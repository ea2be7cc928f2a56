// Real files for what a page drags out of its window: other programs on Linux take a
// text/uri-list of file:// addresses, not the engine's own download drag.
#pragma once

#include "framework/error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// Where the private origin takes a page's request for a file: this prefix, a slot and
// a file name.
inline constexpr std::string_view kDragOutPath = "/.fw-drag-out/";

class DragOutFiles;

// A slot's file while it is written, under a name that nobody is given.
class DragOutPart {
 public:
  const std::string& path() const { return path_; }
  // Gives the written file its name, when it holds `size` bytes and is still its slot's
  // newest; answers its file:// address. Otherwise the file goes.
  Expected<std::string> finish(std::uint64_t size);
  // The file could not be written: it goes.
  void drop();

 private:
  friend class DragOutFiles;
  struct Slots;
  DragOutPart(std::weak_ptr<Slots> slots, std::string slot, std::string path)
      : slots_(std::move(slots)), slot_(std::move(slot)), path_(std::move(path)) {}
  std::weak_ptr<Slots> slots_;
  std::string slot_, path_;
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

  // A new file `name` for `slot`; the slot's earlier file goes, unless it was dragged.
  Expected<std::shared_ptr<DragOutPart>> start(std::string_view slot, std::string_view name);

  // The window handed `uri` to a drop target: if it names a file of this instance, the
  // file stays when the program ends.
  void mark_dragged(std::string_view uri);

  // This instance's folder; empty until the first file.
  const std::string& folder() const;

 private:
  std::shared_ptr<DragOutPart::Slots> slots_;
};

}  // namespace fw
