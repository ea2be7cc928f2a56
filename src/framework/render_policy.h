// How the web view paints. Without a GPU the engine's accelerated path composites every
// frame through a software GL, which costs far more than painting in software directly.
#pragma once

#include "framework/desktop_environment.h"

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// True when none of `dri_entries` (the names in /dev/dri) is a GPU render node.
bool paint_in_software(const std::vector<std::string>& dri_entries);

// The engine's own switch for painting in software from its start.
inline constexpr const char* kSoftwarePaintingSwitch = "WEBKIT_DISABLE_COMPOSITING_MODE";

// Without a render node among `dri_entries`, sets the engine's switch for this process
// and the engine's processes, noted in `desktop`, unless the user has set it: with the
// per-view policy alone the engine still sets up a software GL here and in the web
// process at start-up, some 70 ms. Call before any other thread runs. Answers whether
// it set the switch.
bool switch_engine_to_software(const std::vector<std::string>& dri_entries, DesktopEnvironment& desktop);

// The same for this machine's /dev/dri, noted in this process's record.
bool switch_engine_to_software();

// Sets `view` to paint in software on a machine without a render node; machines with
// one keep the engine's default.
void apply_render_policy(WebKitWebView* view);

// Whether web views paint in software, so without what only compositing draws (backdrop
// filters): without a render node among `dri_entries`, or with the engine's switch at
// `engine_switch` (null when unset) on, which the engine takes every value but "0" for.
bool views_paint_in_software(const std::vector<std::string>& dri_entries, const char* engine_switch);

// The same for this machine's /dev/dri and this process's environment.
bool views_paint_in_software();

}  // namespace fw
