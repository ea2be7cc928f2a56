// Data compiled into the program at build time.
#pragma once

#include "framework/file_table.h"

#include <string_view>

namespace app {

extern const fw::FileTable builtin_files;     // the served web files
extern const std::string_view icon_png;       // the default window icon
extern const std::string_view desktop_script; // injected into every main-frame page

}  // namespace app
