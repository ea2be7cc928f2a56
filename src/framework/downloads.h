// Downloads that pages start are saved in the user's download folder, and shown in
// the starting window's download notice when it has one.
#pragma once

#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace fw {

// A file name safe to use inside a folder: no separators, not hidden, not empty.
std::string safe_file_name(std::string_view suggested);

// A new, empty file made for a download, or the system's error number when none could be.
struct Reservation {
  std::string path;  // empty on failure
  int error = 0;
};

// Creates a new, empty file `name` in `folder`, adding " (1)", " (2)" ... before the
// extension while the name is taken.
Reservation reserve_unique_file(const std::string& folder, const std::string& name);

// Saves every download of `context` under the page's name, never over an existing file,
// and leaves no empty file behind when a download fails.
void save_downloads_in_user_folder(WebKitWebContext* context);

}  // namespace fw
