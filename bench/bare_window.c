/* The reference: a bare WebKitGTK window loading an empty page. Prints the monotonic
   clock (ns) once the page's first frame is drawn, then stays open until killed. */
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include "first_frame.h"

static void drawn(GObject *view, GAsyncResult *result, gpointer unused) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (value) g_object_unref(value);
  printf("frame %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  fflush(stdout);
  (void)unused;
}

static void loaded(WebKitWebView *view, WebKitLoadEvent event, gpointer unused) {
  if (event == WEBKIT_LOAD_FINISHED)
    webkit_web_view_call_async_javascript_function(view, FIRST_FRAME, -1, NULL, NULL, NULL, NULL, drawn, NULL);
  (void)unused;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL), *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "", NULL);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  gtk_main();
}
