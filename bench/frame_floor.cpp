// The engine's cost of a page that changes in every animation frame, whatever it draws:
// a maximized window painting as the program's windows do, showing a dark page whose one
// change is a 3 px square moved by a pixel per frame; with "still" it stays put and no
// frame is asked for; with "loop" a frame is asked for every time but nothing changes, so
// the engine's frame clock runs without painting. bench/sparks-idle.mjs measures all three
// beside the sparks.
//   bench_frame_floor [still|loop]
#include "framework/render_policy.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

constexpr const char* kPage =
    "<body style='margin:0;background:#1C1C1E'><div id=d style='position:fixed;left:600px;top:700px;"
    "width:3px;height:3px;background:#B48AF7'></div><script>"
    "if (location.hash !== '#still') { let x = 0; const f = () => { x = (x + 1) % 100; "
    "if (!location.hash) d.style.transform = `translateX(${x}px)`; requestAnimationFrame(f); }; "
    "requestAnimationFrame(f); }"
    "</script></body>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  fw::apply_render_policy(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, ("about:blank" + (mode.empty() ? "" : "#" + mode)).c_str());
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_main();
}
