/*
 * Records each context menu the web view asks for, clicks into GTK menus through the X server, and
 * describes on-screen menus, option lists and file choosers for page scripts through the handler
 * "menus". answer_menu_calls installs an emission hook that pushes a null entry per context-menu
 * emission. It also connects a handler that replaces that entry with whatever items earlier
 * handlers left. on_message parses the JSON, dispatches it through answer, and turns a null result
 * into an error. The exceptions are the three queries where null means that nothing is shown.
 */
#include "probe_menus.h"

#include "framework/gobject_ptr.h"
#include "framework/option_menu.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace probe {
namespace {

using nlohmann::json;

// One entry per context menu the engine asked for: null until a handler after the
// window's own sees what is left of it; it stays null where the window shows none.
// The labels the same, beside.
json context_menus = json::array();
// Kept index-aligned with context_menus; both grow only in on_menu_asked.
json context_labels = json::array();
// Whether the menus the window keeps go on screen, for a scenario that chooses from them.
bool show_context_menus = false;

// Runs for each emission before the connected handlers; returning TRUE keeps the hook installed.
gboolean on_menu_asked(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  context_menus.push_back(nullptr);
  context_labels.push_back(nullptr);
  return TRUE;
}

// The item's label as the menu shows it, mnemonic marks included; the engine hands it
// over only through the older action type.
std::string label_of(WebKitContextMenuItem* item) {
  // These macros silence deprecation warnings, because reading the label needs the deprecated
  // GtkAction.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkAction* action = webkit_context_menu_item_get_action(item);
  const char* label = action ? gtk_action_get_label(action) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return label ? label : "";
}

// Runs only if no earlier handler returned TRUE, since a TRUE return stops the emission; in that
// case the null pushed by the hook stays.
gboolean on_menu_left(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // g_enum_get_value needs the class to be referenced; it is released once the loop ends.
  auto* actions = static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  json entries = json::array(), labels = json::array();
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    if (webkit_context_menu_item_is_separator(item)) {
      entries.push_back("-");
      labels.push_back("-");
      continue;
    }
    // The stock action's nick, or "?" when its value is not in the enum.
    GEnumValue* v = g_enum_get_value(actions, webkit_context_menu_item_get_stock_action(item));
    entries.push_back(v ? v->value_nick : "?");
    labels.push_back(label_of(item));
  }
  g_type_class_unref(actions);
  // Fills the slot that the hook pushed for this same emission.
  context_menus.back() = std::move(entries);
  context_labels.back() = std::move(labels);
  // TRUE marks the menu as handled so the engine does not show it; FALSE lets it go on screen.
  return !show_context_menus;  // recorded; on screen only for a scenario that asked
}

// Where the point (x, y) of `widget` is on the screen.
void screen_point(GtkWidget* widget, int x, int y, int& sx, int& sy) {
  // The point is first moved into toplevel coordinates, then offset by that window's origin on the
  // root. For example, (10, 20) in a view at (0, 40) of a window at (100, 200) becomes (110, 260).
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  sx = ox + tx;
  sy = oy + ty;
}

// Button 1 is a left click and 3 a right click; each press and release waits 30 ms, and XFlush
// sends them without waiting for a reply.
void click(GtkWidget* widget, int x, int y, unsigned button) {
  int sx = 0, sy = 0;
  screen_point(widget, x, y, sx, sy);
  Display* display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget));
  XTestFakeMotionEvent(display, -1, sx, sy, CurrentTime);
  XTestFakeButtonEvent(display, button, True, 30);
  XTestFakeButtonEvent(display, button, False, 30);
  XFlush(display);
}

// The menu on screen: the host's list of a select, or else the engine's context menu.
GtkWidget* shown_menu(bool option_list) {
  // Each popup menu lives in its own toplevel, so the bin child of every toplevel is checked. The
  // option-list class tells the host's select list apart from a context menu, and the first match
  // wins.
  std::unique_ptr<GList, decltype(&g_list_free)> tops(gtk_window_list_toplevels(), g_list_free);
  for (GList* l = tops.get(); l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (GTK_IS_MENU(child) && gtk_widget_get_mapped(child) &&
        gtk_style_context_has_class(gtk_widget_get_style_context(child), fw::kOptionListClass) == option_list)
      return child;
  }
  return nullptr;
}

GtkWidget* open_list() { return shown_menu(true); }

// The context menu on screen, its items' labels as shown ("-" for a separator) and
// whether each can be chosen; null while none shows.
json describe_context_menu() {
  GtkWidget* menu = shown_menu(false);
  if (!menu) return nullptr;
  json items = json::array();
  std::unique_ptr<GList, decltype(&g_list_free)> children(gtk_container_get_children(GTK_CONTAINER(menu)), g_list_free);
  for (GList* l = children.get(); l; l = l->next) {
    // Hidden items are skipped so the list matches what is drawn.
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
      items.push_back("-");
      continue;
    }
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
    items.push_back({{"label", label ? label : ""}, {"enabled", gtk_widget_is_sensitive(GTK_WIDGET(l->data)) != 0}});
  }
  return items;
}

// A real click on the item of the shown context menu labelled `label`.
bool click_context_item(const std::string& label) {
  GtkWidget* menu = shown_menu(false);
  if (!menu) return false;
  std::unique_ptr<GList, decltype(&g_list_free)> children(gtk_container_get_children(GTK_CONTAINER(menu)), g_list_free);
  for (GList* l = children.get(); l; l = l->next) {
    auto* item = GTK_WIDGET(l->data);
    // Children that are not menu items have no label and are skipped; the first item whose label
    // matches exactly is clicked at its middle.
    const char* shown = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item)) : nullptr;
    if (!shown || label != shown) continue;
    click(item, gtk_widget_get_allocated_width(item) / 2, gtk_widget_get_allocated_height(item) / 2, 1);
    return true;
  }
  return false;
}

// The text a row's label draws, which differs from the label it was given where GTK
// reads that as markup.
std::string drawn_text(GtkWidget* row) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(row));
  // The Pango layout holds the text after markup tags are parsed out.
  return GTK_IS_LABEL(label) ? pango_layout_get_text(gtk_label_get_layout(GTK_LABEL(label))) : "";
}

json rows_of(GtkWidget* menu) {
  json rows = json::array();
  std::unique_ptr<GList, decltype(&g_list_free)> children(gtk_container_get_children(GTK_CONTAINER(menu)), g_list_free);
  for (GList* l = children.get(); l; l = l->next) {
    auto* row = GTK_WIDGET(l->data);
    // "current" is true only for a check item that is active; "selected" compares the row with the
    // menu shell's highlighted item.
    rows.push_back({{"label", drawn_text(row)},
                    {"header", gtk_style_context_has_class(gtk_widget_get_style_context(row), "header") != 0},
                    {"enabled", gtk_widget_is_sensitive(row) != 0},
                    {"current", GTK_IS_CHECK_MENU_ITEM(row) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(row))},
                    {"selected", gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu)) == row}});
  }
  return rows;
}

json describe_list(WebKitWebView* view) {
  GtkWidget* menu = open_list();
  if (!menu) return nullptr;
  int mx = 0, my = 0, vx = 0, vy = 0;
  // Both screen origins are taken so that "at" can be given relative to the view's top-left.
  screen_point(menu, 0, 0, mx, my);
  screen_point(GTK_WIDGET(view), 0, 0, vx, vy);
  GtkStyleContext* style = gtk_widget_get_style_context(menu);
  GdkRGBA* surface = nullptr;
  gtk_style_context_get(style, GTK_STATE_FLAG_NORMAL, "background-color", &surface, nullptr);
  // Maps a 0–1 channel to 0–255 with rounding; for example 0.5 gives 127.5 + 0.5, which truncates
  // to 128.
  auto byte = [](double v) { return static_cast<int>(v * 255 + 0.5); };
  json colour = {byte(surface->red), byte(surface->green), byte(surface->blue), byte(surface->alpha)};
  gdk_rgba_free(surface);
  GtkWidget* first = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu));
  // rowHeight is 0 when no row is selected.
  return {{"rows", rows_of(menu)},
          {"rowHeight", first ? gtk_widget_get_allocated_height(first) : 0},
          {"at", {mx - vx, my - vy, gtk_widget_get_allocated_width(menu), gtk_widget_get_allocated_height(menu)}},
          {"surface", colour}};
}

bool click_row(int index) {
  GtkWidget* menu = open_list();
  if (!menu) return false;
  std::unique_ptr<GList, decltype(&g_list_free)> children(gtk_container_get_children(GTK_CONTAINER(menu)), g_list_free);
  // g_list_nth_data gives null for an index past the last row, which then answers false.
  auto* row = static_cast<GtkWidget*>(g_list_nth_data(children.get(), index));
  if (!row) return false;
  click(row, gtk_widget_get_allocated_width(row) / 2, gtk_widget_get_allocated_height(row) / 2, 1);
  return true;
}

// The file chooser on screen: its title and its cancel and accept buttons' labels.
json describe_file_chooser() {
  std::unique_ptr<GList, decltype(&g_list_free)> tops(gtk_window_list_toplevels(), g_list_free);
  for (GList* l = tops.get(); l; l = l->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
    auto* dialog = GTK_DIALOG(l->data);
    json buttons = json::array();
    // Buttons are listed cancel first, then accept; a response without a button becomes null.
    for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}) {
      GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
      buttons.push_back(GTK_IS_BUTTON(button) ? json(gtk_button_get_label(GTK_BUTTON(button))) : json());
    }
    return {{"title", gtk_window_get_title(GTK_WINDOW(dialog))}, {"buttons", buttons}};
  }
  return nullptr;
}

bool capture_screen(const std::string& path) {
  GdkWindow* root = gdk_get_default_root_window();
  // The root window spans the whole screen, so popups in their own windows are included.
  auto shot = fw::adopt(gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
  return shot && gdk_pixbuf_save(shot.get(), path.c_str(), "png", nullptr, nullptr);
}

json answer(WebKitWebView* view, const json& ask) {
  if (ask.contains("rightClick")) {
    click(GTK_WIDGET(view), ask["rightClick"][0].get<int>(), ask["rightClick"][1].get<int>(), 3);
    return true;
  }
  if (ask.contains("contextMenus")) return context_menus;
  if (ask.contains("contextLabels")) return context_labels;
  // Sets the flag, which stays set, and answers true.
  if (ask.contains("showContextMenus")) return show_context_menus = true;
  if (ask.contains("contextMenu")) return describe_context_menu();
  if (ask.contains("contextMenuItem")) return click_context_item(ask["contextMenuItem"].get<std::string>());
  if (ask.contains("optionList")) return describe_list(view);
  if (ask.contains("fileChooser")) return describe_file_chooser();
  if (ask.contains("optionRow")) return click_row(ask["optionRow"].get<int>());
  if (ask.contains("screen")) return capture_screen(ask["screen"].get<std::string>());
  if (ask.contains("darkTheme")) {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark != FALSE;
  }
  // A null result for an unrecognised ask; on_message turns it into an error.
  return json();
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer view) {
  fw::GCharPtr text(jsc_value_to_json(message, 0));
  const auto ask = json::parse(text ? text.get() : "null", nullptr, false);
  // A non-object ask, including JSON that fails to parse, yields null.
  const json out = ask.is_object() ? answer(static_cast<WebKitWebView*>(view), ask) : json();
  // For these three asks, null is a valid answer meaning nothing is shown, so it is returned as a
  // value.
  if (out.is_null() && !ask.contains("optionList") && !ask.contains("fileChooser") && !ask.contains("contextMenu")) {
    webkit_script_message_reply_return_error_message(reply, ("menus: cannot answer " + ask.dump()).c_str());
    return TRUE;
  }
  auto value = fw::adopt(jsc_value_new_from_json(jsc_value_get_context(message), out.dump().c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
  return TRUE;
}

}  // namespace

void answer_menu_calls(WebKitWebView* view) {
  // The hook applies to this signal on every web view instance, not only to `view`.
  g_signal_add_emission_hook(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW), 0, on_menu_asked, nullptr, nullptr);
  // Handlers run in connection order, so this one sees the menu as left by handlers connected
  // earlier.
  g_signal_connect(view, "context-menu", G_CALLBACK(on_menu_left), nullptr);
  WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "menus", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::menus", G_CALLBACK(on_message), view);
}

}  // namespace probe
