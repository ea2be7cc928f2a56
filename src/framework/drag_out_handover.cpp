#include "framework/drag_out_handover.h"

#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace fw {

namespace {

// After the engine's own handler, so the selection holds what the target is given.
void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer files) {
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  for (gchar** uri = uris.get(); uri && *uri; ++uri) static_cast<DragOutFiles*>(files)->mark_dragged(*uri);
}

}  // namespace

void mark_handed_drag_out_files(WebKitWebView* view, DragOutFiles& files) {
  g_signal_connect_after(view, "drag-data-get", G_CALLBACK(on_drag_data_get), &files);
}

}  // namespace fw
