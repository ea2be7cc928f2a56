// Page zoom as browsers offer it: Ctrl + plus, Ctrl + minus, Ctrl + 0 and Ctrl + wheel
// step through the usual zoom levels.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// The level one step in (`direction` > 0) or out (< 0) from `current`, which need not
// be one of the levels; the smallest and largest levels hold at the ends.
double next_zoom_level(double current, int direction);

// Gives `view` in its top-level `window` the zoom keys and the zoom wheel.
void add_zoom_keys(GtkWidget* window, WebKitWebView* view);

}  // namespace fw
