#include "framework/file_drop.h"

#include "framework/app.h"
#include "framework/file_drop_hand_over.h"
#include "framework/gobject_ptr.h"
#include "framework/timeout.h"
#include "framework/url.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace fw {

namespace {

// The engine answers each position of a drag from the page's thread. While that
// thread is busy it answers none, and the file manager gives the drop up when the
// button is let go. After this long without a sign of life from the page, the host
// answers in its place.
constexpr gint64 kPageLateMicros = 150 * 1000;

constexpr const char* kStateKey = "fw-file-drops";

struct DropState {
  DropState(App& app, WebKitWebView* view) : view(view), links(app.dropped_file_links()), hand_over(app, view) {}

  WebKitWebView* view;
  DroppedFileLinks& links;
  // The drag now over the view, with its uri list as the engine received it on entering.
  GObjectPtr<GdkDragContext> context;
  std::vector<std::string> uris;
  // When the page was asked for a sign of life that has not come yet (0: none asked),
  // and the check that answers the drag in the page's place if it stays away.
  gint64 asked_alive = 0;
  Timeout late;
  FileDropHandOver hand_over;
};

bool names_local_files(const std::vector<std::string>& uris) {
  for (const auto& uri : uris)
    if (g_str_has_prefix(uri.c_str(), "file:")) return true;
  return false;
}

// Local regular files only: folders, missing files and remote addresses are left out.
std::vector<std::string> regular_files(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris)
    if (auto path = local_file_path(uri); path && g_file_test(path->c_str(), G_FILE_TEST_IS_REGULAR))
      paths.push_back(std::move(*path));
  return paths;
}

void on_alive(GObject* view, GAsyncResult* result, gpointer) {
  GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
  if (auto* state = static_cast<DropState*>(g_object_get_data(view, kStateKey))) {
    state->asked_alive = 0;
    state->late.cancel();
  }
}

// At each position of a drag of local files over the page that takes them: when
// that page has shown no sign of life for a while, the host gives the answer the
// engine gives any drag of files (a copy), so that the drop still comes.
void answer_if_page_late(DropState& state) {
  if (!state.context || !names_local_files(state.uris) || !state.hand_over.page_takes_drops() ||
      !(gdk_drag_context_get_actions(state.context.get()) & GDK_ACTION_COPY))
    return;
  const gint64 now = g_get_monotonic_time();
  if (!state.asked_alive) {
    state.asked_alive = now;
    webkit_web_view_evaluate_javascript(state.view, "0", -1, nullptr, nullptr, nullptr, on_alive, nullptr);
  }
  const gint64 waited = now - state.asked_alive;
  if (waited >= kPageLateMicros)
    gdk_drag_status(state.context.get(), GDK_ACTION_COPY, GDK_CURRENT_TIME);
  else if (!state.late.pending())
    state.late.start(static_cast<guint>((kPageLateMicros - waited) / 1000 + 1),
                     [&state] { answer_if_page_late(state); });
}

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
  // A drag of this process's own (a result row over its window) stays the engine's: a
  // browser gives the page no files for it.
  if (!g_str_equal(target.get(), "text/uri-list") || gtk_drag_get_source_widget(context)) return;
  state->context.reset(GDK_DRAG_CONTEXT(g_object_ref(context)));
  state->uris.clear();
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  for (gchar** u = uris.get(); u && *u; ++u) state->uris.emplace_back(*u);
  answer_if_page_late(*state);  // the drag's first position waits for an answer
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  if (state->context.get() == context) answer_if_page_late(*state);
  return FALSE;  // the engine's own handler runs on
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer state_ptr) {
  static_cast<DropState*>(state_ptr)->late.cancel();
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  if (state->context.get() != context || !names_local_files(state->uris)) return FALSE;
  // Ours from here: the engine's own drop would give the page no files at all.
  std::vector<LinkedFile> files;
  if (state->hand_over.page_takes_drops()) {
    auto linked = state->links.link(regular_files(state->uris));
    if (linked.ok()) files = std::move(linked.value());
  }
  state->context.reset();
  state->late.cancel();
  gtk_drag_finish(context, !files.empty(), FALSE, time);
  if (!files.empty()) state->hand_over.add(x, y, std::move(files));
  return TRUE;
}

}  // namespace

void take_file_drops(App& app, WebKitWebView* view) {
  auto* state = new DropState(app, view);
  g_object_set_data_full(G_OBJECT(view), kStateKey, state, [](gpointer p) { delete static_cast<DropState*>(p); });
  // The engine asks for the drag's data when it enters; its own handlers run after ours.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
}

}  // namespace fw
