#include "probe_calls.h"

#include "framework/drag_out_download.h"
#include "framework/gobject_ptr.h"
#include "probe_notice.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace probe {
namespace {

struct Downloads {
  int started = 0, finished = 0, failed = 0;
} downloads;

void count_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     if (fw::is_drag_out_copy(download)) return;  // the rows' drag-out copies are no saves
                     ++downloads.started;
                     // The engine ends a failed download with "failed" and then "finished".
                     g_signal_connect(download, "failed", G_CALLBACK(+[]() { ++downloads.failed; }), nullptr);
                     g_signal_connect(download, "finished", G_CALLBACK(+[]() { ++downloads.finished; }), nullptr);
                   }),
                   nullptr);
}

// XTest moves the pointer and presses the button in the X server itself, so the click
// comes through GTK and the engine exactly as a user's does.
void click_at(WebKitWebView* view, double x, double y) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, top, static_cast<int>(x), static_cast<int>(y), &tx, &ty);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  Display* display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget));
  XTestFakeMotionEvent(display, -1, ox + tx, oy + ty, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, 30);
  XTestFakeButtonEvent(display, 1, False, 30);
  XFlush(display);
}

Display* x_display(WebKitWebView* view) {
  return gdk_x11_display_get_xdisplay(gtk_widget_get_display(GTK_WIDGET(view)));
}

// The key codes that type `names` on the server's keyboard, Shift_L before a name that
// sits on its key's shifted level.
std::vector<KeyCode> key_codes(Display* display, const nlohmann::json& names) {
  std::vector<KeyCode> codes;
  for (const auto& name : names) {
    const KeySym sym = XStringToKeysym(name.get<std::string>().c_str());
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (!code) continue;
    if (XkbKeycodeToKeysym(display, code, 0, 0) != sym && XkbKeycodeToKeysym(display, code, 0, 1) == sym)
      codes.push_back(XKeysymToKeycode(display, XK_Shift_L));
    codes.push_back(code);
  }
  return codes;
}

// Presses the keys, runs `between` while they are held, and releases them.
template <class Between>
void with_keys(Display* display, const std::vector<KeyCode>& codes, Between between) {
  for (KeyCode c : codes) XTestFakeKeyEvent(display, c, True, 10);
  between();
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, 10);
  XFlush(display);
}

void wheel_at(WebKitWebView* view, const nlohmann::json& at, const nlohmann::json& keys) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  int tx = 0, ty = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view), top, at[0].get<int>(), at[1].get<int>(), &tx, &ty);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  Display* display = x_display(view);
  XTestFakeMotionEvent(display, -1, ox + tx, oy + ty, CurrentTime);
  const int notches = at[2].get<int>();
  const unsigned button = notches > 0 ? 4 : 5;
  with_keys(display, key_codes(display, keys), [&] {
    for (int i = 0; i < std::abs(notches); ++i) {
      XTestFakeButtonEvent(display, button, True, 10);
      XTestFakeButtonEvent(display, button, False, 10);
    }
  });
}

// The view's pixels read back from the X server: what a user sees, whatever drew them.
bool capture_view(WebKitWebView* view, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
  auto shot = fw::adopt(gdk_pixbuf_get_from_window(gtk_widget_get_window(top), x, y, gtk_widget_get_allocated_width(widget),
                                                   gtk_widget_get_allocated_height(widget)));
  return shot && gdk_pixbuf_save(shot.get(), path.c_str(), "png", nullptr, nullptr);
}

// Pixels of the view's box [left, top, right, bottom] in the red of the engine's
// misspelling mark, as drawn now: a scenario waits for the mark with it.
int misspelling_red(WebKitWebView* view, const nlohmann::json& box) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  const int left = box[0].get<int>(), upper = box[1].get<int>();
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, left, upper, &x, &y);
  auto shot = fw::adopt(gdk_pixbuf_get_from_window(gtk_widget_get_window(top), x, y, box[2].get<int>() - left,
                                                   box[3].get<int>() - upper));
  if (!shot) return 0;
  const int stride = gdk_pixbuf_get_rowstride(shot.get()), channels = gdk_pixbuf_get_n_channels(shot.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(shot.get());
  int red = 0;
  for (int row = 0; row < gdk_pixbuf_get_height(shot.get()); ++row)
    for (int col = 0; col < gdk_pixbuf_get_width(shot.get()); ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      red += p[0] > 150 && p[1] < 90 && p[2] < 90;
    }
  return red;
}

// The keyboard grabbed by another X client, as a screen locker or another program's menu
// may hold it: no menu of the window can get its own grab meanwhile.
Display* keyboard_holder = nullptr;

bool hold_keyboard(bool hold) {
  if (keyboard_holder) XCloseDisplay(std::exchange(keyboard_holder, nullptr));  // ends its grab
  if (!hold) return true;
  keyboard_holder = XOpenDisplay(nullptr);
  return keyboard_holder && XGrabKeyboard(keyboard_holder, DefaultRootWindow(keyboard_holder), False, GrabModeAsync,
                                          GrabModeAsync, CurrentTime) == GrabSuccess;
}

nlohmann::json answer(WebKitWebView* view, const nlohmann::json& ask) {
  if (ask.contains("holdKeyboard")) return hold_keyboard(ask["holdKeyboard"].get<bool>());
  if (ask.contains("capture")) return capture_view(view, ask["capture"].get<std::string>());
  if (ask.contains("misspellingRed")) return misspelling_red(view, ask["misspellingRed"]);
  if (ask.contains("wheel")) {
    wheel_at(view, ask["wheel"], ask.value("keys", nlohmann::json::array()));
    return true;
  }
  if (ask.contains("keys")) {
    Display* display = x_display(view);
    with_keys(display, key_codes(display, ask["keys"]), [] {});
    return true;
  }
  if (ask.contains("click")) {
    click_at(view, ask["click"][0].get<double>(), ask["click"][1].get<double>());
    return true;
  }
  if (ask.contains("notice")) return download_notice_lines(view);
  if (ask.contains("downloads"))
    return {{"started", downloads.started}, {"finished", downloads.finished}, {"failed", downloads.failed}};
  return nullptr;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer view) {
  fw::GCharPtr text(jsc_value_to_json(message, 0));
  const auto ask = nlohmann::json::parse(text ? text.get() : "null", nullptr, false);
  const auto out = answer(static_cast<WebKitWebView*>(view), ask);
  if (out.is_null()) {
    webkit_script_message_reply_return_error_message(reply, ("probe: cannot answer " + ask.dump()).c_str());
  } else {
    auto value = fw::adopt(jsc_value_new_from_json(jsc_value_get_context(message), out.dump().c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
  }
  return TRUE;
}

}  // namespace

void answer_scenario_calls(WebKitWebView* view) {
  count_downloads(webkit_web_view_get_context(view));
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "probe", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::probe", G_CALLBACK(on_message), view);
}

}  // namespace probe
