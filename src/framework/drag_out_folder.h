// The folders of drag-out files below a parent of the application's own, <id> as
// claim_instance_folder makes it and <n> decimal digits:
//   <id>.lock          held by a running instance for its life
//   <id>/<n>/<name>    a finished file, <n> counting up within the instance
//   <id>/<n>.part      a file still being written
//   <id>/<n>.dragged   a mark: the file was handed to a drop target; its time is the last drag's
// Dragged files stay when their instance ends, since programs that took them may link
// rather than copy them; the others go. Nothing else there is ours, and no link is
// followed: all that stays untouched.
#pragma once

#include "framework/instance_lock.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace fw {

// How long a dragged file is kept after its last drag.
inline constexpr std::chrono::hours kDraggedFilesKept{24 * 30};

inline std::string entry_folder(const std::string& folder, unsigned long n) { return folder + "/" + std::to_string(n); }
inline std::string part_file(const std::string& folder, unsigned long n) { return entry_folder(folder, n) + ".part"; }
inline std::string dragged_mark(const std::string& folder, unsigned long n) { return entry_folder(folder, n) + ".dragged"; }

// An instance folder's entries that go: all of its own but dragged files last dragged at
// or after `kept_since` (with their marks).
OwnEntries drag_out_entries(std::filesystem::file_time_type kept_since);

// Clears the folders of instances that have ended (their lock is free, or they have
// none): undragged files go, and dragged ones after `kDraggedFilesKept`. Folders whose
// lock is held are not touched.
void sweep_ended_drag_out_instances(const OwnFolder& parent);

}  // namespace fw
