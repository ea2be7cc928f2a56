/*
 * Answers the "paint" handler, often some time after the call, through a shared Responder.
 * "steady" polls a box's pixels until they stop changing, "frame" waits for the next paint,
 * "noticeArea" reports where the download notice is, and "holdSaves" delays the window from
 * hearing that saves finished. Each pending wait lives on the heap and deletes itself once it
 * answers. Held downloads stay referenced until hold(false) re-emits their "finished" signal.
 */
#include "probe_paint.h"

#include "framework/drag_out_download.h"
#include "framework/gobject_ptr.h"
#include "framework/webkit_responder.h"
#include "probe_notice.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace probe {
namespace {

using nlohmann::json;

// How often a box is looked at, for how long it must not change, and when to give up (ms).
constexpr int kSteadyPoll = 100, kSteadyFor = 1000, kSteadyGiveUp = 20000;

// The answer to a scenario's call, perhaps given later.
using Reply = std::shared_ptr<fw::Responder>;

// Wraps the WebKit reply so it can be resolved after on_message has returned.
Reply reply_to(WebKitScriptMessageReply* reply, JSCValue* message) {
  return fw::make_webkit_responder(reply, jsc_value_get_context(message));
}

// Saves whose end the window has not heard of yet, while the scenario holds them.
bool hold_saves = false;
// Each entry keeps its download alive until the signal is re-emitted.
std::vector<fw::GObjectPtr<WebKitDownload>> held;

// Connected before the window's own handler, which marks the line saved.
void on_finished(WebKitDownload* download, gpointer) {
  // When not holding, the signal passes through to later handlers unchanged.
  if (!hold_saves) return;
  // Stopping the emission keeps the window's handler from seeing this "finished" now.
  g_signal_stop_emission_by_name(download, "finished");
  held.emplace_back(WEBKIT_DOWNLOAD(g_object_ref(download)));
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Drag-out copies are not saves and are never held.
  if (!fw::is_drag_out_copy(download)) g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

bool hold(bool on) {
  hold_saves = on;
  if (!on) {
    // hold_saves is already false here, so on_finished lets each re-emitted signal reach the
    // window.
    for (auto& download : held) g_signal_emit_by_name(download.get(), "finished");
    held.clear();
  }
  return true;
}

struct FrameWait {
  Reply reply;
  GdkFrameClock* clock;
  gulong handler = 0;
};

void on_after_paint(GdkFrameClock*, FrameWait* wait) {
  // Disconnecting first makes the wait fire once, so it is deleted only once.
  g_signal_handler_disconnect(wait->clock, wait->handler);
  wait->reply->resolve(true);
  delete wait;
}

void answer_after_paint(GtkWidget* top, WebKitScriptMessageReply* reply, JSCValue* message) {
  auto* wait = new FrameWait{reply_to(reply, message), gtk_widget_get_frame_clock(top)};
  wait->handler = g_signal_connect(wait->clock, "after-paint", G_CALLBACK(on_after_paint), wait);
  // Requesting the paint phase makes the clock run a paint, and so emit after-paint, even when
  // nothing is dirty.
  gdk_frame_clock_request_phase(wait->clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

// The box's pixels as the X server shows them.
std::string pixels_of(GtkWidget* view, const GdkRectangle& box) {
  GtkWidget* top = gtk_widget_get_toplevel(view);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view, top, box.x, box.y, &x, &y);
  auto shot = fw::adopt(gdk_pixbuf_get_from_window(gtk_widget_get_window(top), x, y, box.width, box.height));
  // An empty string when the capture fails.
  if (!shot) return {};
  return {reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(shot.get())), gdk_pixbuf_get_byte_length(shot.get())};
}

struct SteadyWait {
  Reply reply;
  GtkWidget* view;
  GdkRectangle box;
  std::string last = {};
  int same = 0, polls = 0;
};

gboolean look_again(gpointer data) {
  auto* wait = static_cast<SteadyWait*>(data);
  std::string now = pixels_of(wait->view, wait->box);
  // Counts consecutive polls whose capture matched the one before; any change resets the count to
  // 0.
  wait->same = now == wait->last ? wait->same + 1 : 0;
  wait->last = std::move(now);
  // With a 100 ms poll and 1000 ms required, the box is steady after 10 matching polls in a row.
  const bool steady = wait->same * kSteadyPoll >= kSteadyFor;
  // A box that never settles is given up after 200 polls (20000 / 100), answering false.
  if (!steady && ++wait->polls * kSteadyPoll < kSteadyGiveUp) return G_SOURCE_CONTINUE;
  wait->reply->resolve(steady);
  delete wait;
  return G_SOURCE_REMOVE;
}

void answer_when_steady(GtkWidget* view, const json& box, WebKitScriptMessageReply* reply, JSCValue* message) {
  // Converts [left, top, right, bottom] to a rectangle; for example, [10, 20, 110, 70] becomes x
  // 10, y 20, width 100, height 50.
  const int left = box[0], top = box[1], right = box[2], bottom = box[3];
  g_timeout_add(kSteadyPoll, look_again, new SteadyWait{reply_to(reply, message), view, {left, top, right - left, bottom - top}});
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  fw::GCharPtr text(jsc_value_to_json(message, 0));
  const json ask = json::parse(text ? text.get() : "null", nullptr, false);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (ask.contains("steady")) {
    answer_when_steady(GTK_WIDGET(view), ask["steady"], reply, message);
  } else if (ask.contains("frame")) {
    answer_after_paint(top, reply, message);
  } else if (ask.contains("noticeArea")) {
    reply_to(reply, message)->resolve(download_notice_area(view));
  } else if (ask.contains("holdSaves")) {
    reply_to(reply, message)->resolve(hold(ask["holdSaves"].get<bool>()));
  } else {
    // Any other ask is answered with an error naming it.
    webkit_script_message_reply_return_error_message(reply, ("paint: cannot answer " + ask.dump()).c_str());
  }
  return TRUE;
}

}  // namespace

void answer_paint_calls(WebKitWebView* view) {
  // Hooks each new download so on_finished is connected before the window connects its own
  // handler.
  g_signal_connect(webkit_web_view_get_context(view), "download-started", G_CALLBACK(on_download), nullptr);
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "paint", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::paint", G_CALLBACK(on_message), view);
}

}  // namespace probe
