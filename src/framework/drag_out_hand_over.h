// Which drag-out files left the window: the view hands a drop target the page's
// text/uri-list when the target asks for it, and the files named there stay when the
// drag ends over another program.
#pragma once

#include "framework/drag_out_files.h"

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// Marks the files of `files` that `view` hands to a drop target; `files` must outlive
// the view's drags.
void mark_handed_drag_out_files(WebKitWebView* view, DragOutFiles& files);

}  // namespace fw
