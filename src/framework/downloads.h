// Downloads that pages start are saved in the user's download folder.
#pragma once

#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace fw {

// A file name safe to use inside a folder: no separators, not hidden, not empty.
std::string safe_file_name(std::string_view suggested);

// Creates a new, empty file `name` in `folder`, adding " (1)", " (2)" ... before the
// extension while the name is taken; answers its path, or "" when none could be made.
std::string reserve_unique_file(const std::string& folder, const std::string& name);

// Saves every download of `context` under the page's name, never over an existing file.
void save_downloads_in_user_folder(WebKitWebContext* context);

}  // namespace fw
