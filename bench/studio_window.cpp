// The program as it starts (same assembly, context and window), printing the monotonic
// clock (ns) once the studio page's first frame is drawn; it stays open until killed.
//   bench_studio_window [store-key]   (store-key: keeps a key for later runs and ends)
#include "app/host_main.h"
#include "app/main_window.h"
#include "first_frame.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

bool store_key = false;

// Also when the studio's first content was painted (wall clock, ms): usually before
// the load has finished, while the frame above shows the whole page.
constexpr const char* kFirstContent =
    "const p = performance.getEntriesByName('first-contentful-paint')[0];"
    "return p ? performance.timeOrigin + p.startTime : 0;";

void drawn(GObject* view, GAsyncResult* result, gpointer) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  double painted = 0;
  if (JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    if (jsc_value_is_number(v)) painted = jsc_value_to_double(v);
    g_object_unref(v);
  }
  std::printf("frame %lld\npainted %.3f\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec, painted);
  std::fflush(stdout);
  if (store_key) gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  if (event != WEBKIT_LOAD_FINISHED || !uri || !g_str_has_suffix(uri, "/sonnelo/index.html")) return;
  const std::string script =
      store_key ? "localStorage.setItem('fw-api-keys', JSON.stringify([{ id: 'bench', p: 'elevenlabs', key: 'sk_' + "
                  "'0123456789abcdef'.repeat(3), label: 'ElevenLabs' }]));"
                : std::string(FIRST_FRAME) + kFirstContent;
  webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, drawn,
                                                 nullptr);
}

fw::Status setup(fw::App& app) {
  if (auto error = app::setup_main_window(app)) return error;
  g_signal_connect(app.web_view("main"), "load-changed", G_CALLBACK(loaded), nullptr);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  store_key = argc > 1 && std::string(argv[1]) == "store-key";
  static const relay::ClientConfig relay_config = relay::default_config();
  app::run_host(relay_config, setup);
}
