// The setup hook: creates the one window `main`.
#pragma once

#include "framework/app.h"

#include <string_view>

namespace app {

// `extra_script` is for test programs only: a second main-frame script after the
// desktop script.
fw::Status setup_main_window(fw::App& app, std::string_view extra_script = {});

}  // namespace app
