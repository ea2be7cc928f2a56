#include "framework/zoom.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cmath>

namespace fw {

namespace {

constexpr std::array kLevels{0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 0.8, 0.9, 1.0,
                             1.1,  1.25,    1.5, 1.75,    2.0,  2.5, 3.0, 4.0, 5.0};
constexpr double kSame = 1e-3;  // a level set by another route may be off by rounding

void zoom_by(WebKitWebView* view, int direction) {
  webkit_web_view_set_zoom_level(view, next_zoom_level(webkit_web_view_get_zoom_level(view), direction));
}

// Only Ctrl, or Ctrl with Shift (which some layouts need for plus), asks for zoom.
bool zoom_modifiers(guint state) {
  const guint mods = state & gtk_accelerator_get_default_mod_mask();
  return mods == GDK_CONTROL_MASK || mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
}

// On the window, ahead of the page: the keys zoom even while a text field has focus.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer view) {
  if (!zoom_modifiers(event->state)) return FALSE;
  auto* v = static_cast<WebKitWebView*>(view);
  switch (event->keyval) {
    case GDK_KEY_plus: case GDK_KEY_equal: case GDK_KEY_KP_Add:
      zoom_by(v, +1);
      return TRUE;
    case GDK_KEY_minus: case GDK_KEY_underscore: case GDK_KEY_KP_Subtract:
      zoom_by(v, -1);
      return TRUE;
    case GDK_KEY_0: case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(v, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Smooth scrolling reports fractions of a wheel notch (touchpads): they add up to steps.
gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) {
  if (!zoom_modifiers(event->state)) return FALSE;
  double& pending = *static_cast<double*>(data);
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP) direction = 1;
  else if (event->direction == GDK_SCROLL_DOWN) direction = -1;
  else if (event->direction == GDK_SCROLL_SMOOTH) {
    pending -= event->delta_y;
    if (std::abs(pending) >= 1) direction = pending > 0 ? 1 : -1;
  }
  if (direction) {
    pending = 0;
    zoom_by(WEBKIT_WEB_VIEW(widget), direction);
  }
  return TRUE;
}

}  // namespace

double next_zoom_level(double current, int direction) {
  if (direction > 0) {
    for (double level : kLevels)
      if (level > current + kSame) return level;
    return kLevels.back();
  }
  for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
    if (*it < current - kSame) return *it;
  return kLevels.front();
}

void add_zoom_keys(GtkWidget* window, WebKitWebView* view) {
  gtk_widget_add_events(GTK_WIDGET(view), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), view);
  // The wheel's part-notches, kept as long as the view.
  auto* pending = new double(0);
  g_object_set_data_full(G_OBJECT(view), "fw-zoom-wheel", pending, [](gpointer p) { delete static_cast<double*>(p); });
  g_signal_connect(view, "scroll-event", G_CALLBACK(on_scroll), pending);
}

}  // namespace fw
