#include "framework/file_drop.h"

#include "framework/app.h"
#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace fw {

namespace {

// The page gets the files the way the engine gives chosen files (backed by the files
// on disk, read only when the page reads them), through a file input of its own
// that the host answers with the dropped files; then one drop event holds them all.
constexpr const char* kDeliver = R"JS(
  const at = JSON.parse(json);
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.hidden = true;
  input.addEventListener('change', (e) => e.stopPropagation());
  document.documentElement.appendChild(input);
  const chosen = new Promise((ok) => {
    input.addEventListener('change', ok, { once: true });
    setTimeout(ok, 5000);
  });
  input.click();
  await chosen;
  input.remove();
  if (!input.files.length) return 0;
  const data = new DataTransfer();
  for (const f of input.files) data.items.add(f);
  const target = document.elementFromPoint(at.x, at.y) || document.body;
  target.dispatchEvent(new DragEvent('drop', {
    bubbles: true, cancelable: true, composed: true, clientX: at.x, clientY: at.y, dataTransfer: data,
  }));
  return input.files.length;
)JS";

// How long the dropped files wait for the page's file input.
constexpr gint64 kHandOverMicros = 5 * G_USEC_PER_SEC;

struct DropState {
  App* app;
  // The uri list of the drag now over the view, as the engine received it on entering.
  GObjectPtr<GdkDragContext> context;
  std::vector<std::string> uris;
  // The files of the last drop until the page's file input takes them.
  std::vector<std::string> paths;
  gint64 until = 0;
};

bool names_local_files(const std::vector<std::string>& uris) {
  for (const auto& uri : uris)
    if (g_str_has_prefix(uri.c_str(), "file:")) return true;
  return false;
}

// Local regular files only: folders, missing files and remote addresses are left out.
std::vector<std::string> regular_files(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (path && g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) paths.emplace_back(path.get());
  }
  return paths;
}

bool shows_private_page(App& app, WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = app.context().origin.text() + "/";
  return uri && g_str_has_prefix(uri, origin.c_str());
}

void deliver(WebKitWebView* view, int x, int y) {
  const double zoom = webkit_web_view_get_zoom_level(view);
  const std::string at = nlohmann::json{{"x", x / zoom}, {"y", y / zoom}}.dump();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "json", "s", at.c_str());
  webkit_web_view_call_async_javascript_function(view, kDeliver, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
  if (!g_str_equal(target.get(), "text/uri-list")) return;
  state->context.reset(GDK_DRAG_CONTEXT(g_object_ref(context)));
  state->uris.clear();
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  for (gchar** u = uris.get(); u && *u; ++u) state->uris.emplace_back(*u);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  if (state->context.get() != context || !names_local_files(state->uris)) return FALSE;
  // Ours from here: the engine's own drop would give the page no files at all.
  auto* view = WEBKIT_WEB_VIEW(widget);
  state->paths = shows_private_page(*state->app, view) ? regular_files(state->uris) : std::vector<std::string>{};
  state->until = g_get_monotonic_time() + kHandOverMicros;
  state->context.reset();
  gtk_drag_finish(context, !state->paths.empty(), FALSE, time);
  if (!state->paths.empty()) deliver(view, x, y);
  return TRUE;
}

// Only the dropped files, only once, only to the private origin's page, and only
// while the drop is fresh; any other file input gets the usual chooser.
gboolean on_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer state_ptr) {
  auto* state = static_cast<DropState*>(state_ptr);
  if (state->paths.empty()) return FALSE;
  std::vector<std::string> paths = std::move(state->paths);
  state->paths.clear();
  if (g_get_monotonic_time() > state->until || !shows_private_page(*state->app, view) ||
      !webkit_file_chooser_request_get_select_multiple(request))
    return FALSE;
  std::vector<const gchar*> files;
  for (const auto& p : paths) files.push_back(p.c_str());
  files.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, files.data());
  return TRUE;
}

}  // namespace

void take_file_drops(App& app, WebKitWebView* view) {
  auto* state = new DropState{&app, {}, {}, {}, 0};
  g_object_set_data_full(G_OBJECT(view), "fw-file-drops", state, [](gpointer p) { delete static_cast<DropState*>(p); });
  // The engine asks for the drag's data when it enters; its own handlers run after ours.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), state);
}

}  // namespace fw
