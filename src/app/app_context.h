// The application context: identity, icon, permissions and built-in files.
#pragma once

#include "framework/app_context.h"

namespace app {

inline constexpr const char* kProductName = "Sonnelo";
inline constexpr const char* kIdentifier = "de.ferrowind.sonnelo";
inline constexpr const char* kMainWindow = "main";

// Built once, on the context thread; read-only afterwards.
fw::AppContext build_app_context(fw::FileTable files);

}  // namespace app
