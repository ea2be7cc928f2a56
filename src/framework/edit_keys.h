// The undo keys of text fields, which the engine leaves to the application on this
// platform: Ctrl+Z undoes and Ctrl+Shift+Z and Ctrl+Y redo in the focused editable
// field (a text area, a text input or editable content), each field its own edits only.
#pragma once

#include <gdk/gdk.h>

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// The engine's editing command a key asks for ("Undo", "Redo"), or null for any other
// key. The key is the one the keyboard's layout produces, with Ctrl (and Shift).
const char* edit_key_command(const GdkEventKey& key);

// Gives `view` the undo keys, for the keys its page leaves unhandled. Before the view
// loads its first page.
void add_edit_keys(WebKitWebView* view);

}  // namespace fw
