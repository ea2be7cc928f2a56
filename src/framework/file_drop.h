// Files dropped onto a web view from a file manager, handed to its page.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

class App;

// The engine withholds dropped files from pages. From now on a drop of local files
// onto `view` is the host's: the regular files among them reach the page of the
// private origin as File objects, in a drop event at the element under the drop's
// point, whenever that page gets to it; each drop in its own event, in order. A busy
// page still gets the drop. Other drops (text, links, this process's own drags) stay
// the engine's.
void take_file_drops(App& app, WebKitWebView* view);

}  // namespace fw
