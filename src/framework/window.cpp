/*
 * Builds a top-level GTK window around one WebKit web view and wires the view to the application.
 * WindowBuilder collects settings through chained calls. build() makes a user content manager
 * holding the bridge scripts, the builder's scripts and styles, and the bridge's message handler.
 * It then creates the view and attaches a ViewState to it. Finally it packs the view into the
 * window, registers it with App under its label and loads the start page. The signal handlers
 * reach App, the label and the navigation handler through that ViewState.
 */
#include "framework/window.h"

#include "framework/css_provider.h"
#include "framework/edit_keys.h"
#include "framework/gobject_ptr.h"
#include "framework/render_policy.h"
#include "framework/webkit_responder.h"
#include "framework/zoom.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace fw {

namespace {

// What the web view's signal handlers need; lives as long as the web view.
struct ViewState {
  App* app;
  std::string label;
  NavigationHandler navigation;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // Only navigations and new-window requests are judged here; returning FALSE leaves every other
  // decision to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* state = static_cast<ViewState*>(data);
  if (!state->navigation) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto parsed = parse_url(uri ? uri : "");
  // An address that does not parse is refused just like one the handler declines; TRUE keeps
  // further handlers from deciding.
  if (parsed && state->navigation(*parsed)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

constexpr const char* kStateKey = "fw-view-state";

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer view) {
  auto* state = static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), kStateKey));
  // The responder is made before anything else, so every call is answered: a responder dropped
  // without an answer rejects the page's promise.
  auto responder = make_webkit_responder(reply, jsc_value_get_context(value));
  GCharPtr json(jsc_value_to_json(value, 0));
  // Parsing without exceptions turns text that is not JSON into a discarded value instead of
  // throwing, and route_call receives it either way.
  auto message = nlohmann::json::parse(json ? json.get() : "", nullptr, false);
  const char* page = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  route_call(state->app->bridge(), message, page ? page : "", state->label, std::move(responder));
  return TRUE;
}

void add_script(WebKitUserContentManager* ucm, const std::string& source, const char* const* allow) {
  // A null allow list injects the script into every top-level page; a list limits it to addresses
  // matching its patterns. The manager keeps its own reference, so ours is dropped.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
}

void add_style(WebKitUserContentManager* ucm, const std::string& css) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(ucm, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void paint_window_background(GtkWidget* window, const GdkRGBA& colour) {
  // gdk_rgba_to_string writes numbers the same way in every locale.
  GCharPtr value(gdk_rgba_to_string(&colour));
  const std::string css = "window { background-color: " + std::string(value.get()) + "; }";
  auto provider = css_provider(css);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

WindowBuilder::WindowBuilder(std::string label, std::string start_path)
    : label_(std::move(label)), start_path_(std::move(start_path)) {}

WindowBuilder& WindowBuilder::title(std::string title) {
  title_ = std::move(title);
  return *this;
}
WindowBuilder& WindowBuilder::inner_size(double width, double height) {
  width_ = width;
  height_ = height;
  return *this;
}
WindowBuilder& WindowBuilder::min_inner_size(double width, double height) {
  min_width_ = width;
  min_height_ = height;
  return *this;
}
WindowBuilder& WindowBuilder::maximized(bool on) {
  maximized_ = on;
  return *this;
}
WindowBuilder& WindowBuilder::background(Rgba colour) {
  background_ = colour;
  return *this;
}
WindowBuilder& WindowBuilder::main_frame_script(std::string source) {
  scripts_.push_back(std::move(source));
  return *this;
}
WindowBuilder& WindowBuilder::main_frame_style(std::string css) {
  styles_.push_back(std::move(css));
  return *this;
}
WindowBuilder& WindowBuilder::on_navigation(NavigationHandler handler) {
  navigation_ = std::move(handler);
  return *this;
}
WindowBuilder& WindowBuilder::download_notice(DownloadNoticeStyle style) {
  notice_ = std::move(style);
  return *this;
}

Status WindowBuilder::build(App& app) {
  // A second window with the same label is refused before anything is created.
  if (app.web_view(label_)) return Error{"window: a window labelled \"" + label_ + "\" exists already"};
  auto state = std::make_unique<ViewState>(ViewState{&app, label_, std::move(navigation_)});

  auto ucm = adopt(webkit_user_content_manager_new());
  // The bridge and the facilities' scripts know the bridge key: private pages only.
  const std::string allowed = app.context().origin.text() + "/*";
  const char* allow[] = {allowed.c_str(), nullptr};
  // Only page_scripts are limited to pages matching the origin pattern; the builder's own scripts
  // and styles go into every top-level page.
  for (const auto& source : app.page_scripts()) add_script(ucm.get(), source, allow);
  for (const auto& source : scripts_) add_script(ucm.get(), source, nullptr);
  for (const auto& css : styles_) add_style(ucm.get(), css);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm.get(), kBridgeHandlerName, nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(),
                                            "user-content-manager", ucm.get(), nullptr));
  // The state lives exactly as long as the view; the bridge handler goes with it.
  ViewState* raw = state.release();
  // From here the view owns the state and deletes it when the view is finalized; raw is handed to
  // the handlers below, all connected to the view or tied to it.
  g_object_set_data_full(G_OBJECT(view), kStateKey, raw, [](gpointer p) { delete static_cast<ViewState*>(p); });
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  // g_signal_connect_object passes the view as user data and disconnects the handler when the view
  // goes away, so on_bridge_message never looks up state on a dead view.
  g_signal_connect_object(ucm.get(), signal.c_str(), G_CALLBACK(on_bridge_message), view,
                          static_cast<GConnectFlags>(0));
  // GDK takes colour channels from 0 to 1, so a channel of 128 becomes about 0.502.
  const GdkRGBA bg{background_.r / 255.0, background_.g / 255.0, background_.b / 255.0, background_.a / 255.0};
  webkit_web_view_set_background_color(view, &bg);
  apply_render_policy(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  // When the view is destroyed, App is told to remove the window under this label.
  g_signal_connect_swapped(view, "destroy", G_CALLBACK(+[](ViewState* s) { s->app->remove_window(s->label); }), raw);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title_.c_str());
  // Sizes are truncated to whole pixels, so 800.9 gives 800.
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(width_), static_cast<int>(height_));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(min_width_);
  hints.min_height = static_cast<int>(min_height_);
  // Only the minimum size is given as a hint; the other hint fields stay zero and are ignored.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  paint_window_background(window, bg);
  // The download notice floats over the page's bottom corner.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  if (notice_) {
    auto notice = std::make_unique<DownloadNotice>(app.link_opener(), std::move(*notice_));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), notice->widget());
    // The notice's widget is placed in the overlay first, then the notice object itself is handed
    // to the view.
    attach_download_notice(view, std::move(notice));
  }
  gtk_container_add(GTK_CONTAINER(window), overlay);
  add_zoom_keys(window, view);
  add_edit_keys(view);
  if (maximized_) gtk_window_maximize(GTK_WINDOW(window));
  app.add_window(label_, view);
  // The start page is the origin's text, a slash, then start_path.
  webkit_web_view_load_uri(view, (app.context().origin.text() + "/" + start_path_).c_str());
  gtk_widget_show_all(window);
  return std::nullopt;
}

}  // namespace fw
