// The setup hook: creates the one window `main`.
#pragma once

#include "framework/app.h"

#include <string_view>

namespace app {

fw::Status setup_main_window(fw::App& app);

}  // namespace app
