// The engine's cost of a page that changes in every animation frame, whatever it draws:
// a maximized window painting as the program's windows do, showing a dark page whose one
// change is a 3 px square moved by a pixel per frame; with "still" it stays put and no
// frame is asked for. bench/sparks-idle.mjs measures both beside the sparks.
//   bench_frame_floor [still]
#include "framework/render_policy.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

constexpr const char* kPage =
    "<body style='margin:0;background:#1C1C1E'><div id=d style='position:fixed;left:600px;top:700px;"
    "width:3px;height:3px;background:#B48AF7'></div><script>"
    "if (!location.hash) { let x = 0; const f = () => { x = (x + 1) % 100; "
    "d.style.transform = `translateX(${x}px)`; requestAnimationFrame(f); }; requestAnimationFrame(f); }"
    "</script></body>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool still = argc > 1 && std::string(argv[1]) == "still";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  fw::apply_render_policy(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, still ? "about:blank#still" : "about:blank");
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_main();
}
