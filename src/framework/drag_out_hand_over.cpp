#include "framework/drag_out_hand_over.h"

#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace fw {

namespace {

constexpr const char* kStateKey = "fw-drag-out-handover";

// The addresses that the view's drag now under way handed to another program.
struct Handover {
  explicit Handover(DragOutFiles& files) : files(files) {}

  DragOutFiles& files;
  GdkDragContext* context = nullptr;  // only compared, never used
  std::vector<std::string> uris;
};

// The view is a drop target for its own drags as well, and the engine asks it for the
// data as soon as the drag enters: a window of this process is no reason for a file to
// outlive the program. Another program's window is a foreign one, or none that this
// process knows.
bool over_other_program(GdkDragContext* context) {
  GdkWindow* dest = gdk_drag_context_get_dest_window(context);
  return !dest || gdk_window_get_window_type(dest) == GDK_WINDOW_FOREIGN;
}

void forget(Handover& handover) {
  handover.context = nullptr;
  handover.uris.clear();
}

// After the engine's own handler, so the selection holds what the target is given.
void on_drag_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint, guint, gpointer state) {
  auto* handover = static_cast<Handover*>(state);
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris || !over_other_program(context)) return;
  handover->context = context;
  handover->uris.assign(uris.get(), uris.get() + g_strv_length(uris.get()));
}

// Cancelled, or let go where nothing took it: a target that asked for the data while
// the pointer passed over it has not kept it.
gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer state) {
  forget(*static_cast<Handover*>(state));
  return FALSE;  // the engine's and GTK's own handling runs on
}

// The files stay when the drag ended over another program that was handed them.
void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer state) {
  auto* handover = static_cast<Handover*>(state);
  if (handover->context == context && over_other_program(context))
    for (const auto& uri : handover->uris) handover->files.mark_dragged(uri);
  forget(*handover);
}

}  // namespace

void mark_handed_drag_out_files(WebKitWebView* view, DragOutFiles& files) {
  auto* handover = new Handover(files);
  g_object_set_data_full(G_OBJECT(view), kStateKey, handover, [](gpointer p) { delete static_cast<Handover*>(p); });
  g_signal_connect_after(view, "drag-data-get", G_CALLBACK(on_drag_data_get), handover);
  g_signal_connect(view, "drag-failed", G_CALLBACK(on_drag_failed), handover);
  g_signal_connect(view, "drag-end", G_CALLBACK(on_drag_end), handover);
}

}  // namespace fw
