// How the web view paints. Without a GPU the engine's accelerated path composites every
// frame through a software GL, which costs far more than painting in software directly.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// True when none of `dri_entries` (the names in /dev/dri) is a GPU render node.
bool paint_in_software(const std::vector<std::string>& dri_entries);

// Sets `view` to paint in software on a machine without a render node; machines with
// one keep the engine's default.
void apply_render_policy(WebKitWebView* view);

}  // namespace fw
