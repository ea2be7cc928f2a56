#include "framework/option_menu.h"

#include "framework/css_provider.h"
#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

namespace fw {

namespace {

// The engine's list while our menu shows it. The engine is told once that it closed.
struct OpenList {
  GObjectPtr<WebKitOptionMenu> options;
  gulong engine_close = 0;  // our handler of the engine's own close
  bool closed = false;

  ~OpenList() {
    if (engine_close) g_signal_handler_disconnect(options.get(), engine_close);
  }
};

constexpr const char* kListKey = "fw-open-list";
constexpr const char* kIndexKey = "fw-option-index";

OpenList* open_list(GtkWidget* menu) { return static_cast<OpenList*>(g_object_get_data(G_OBJECT(menu), kListKey)); }

std::string list_css(const OptionListLook& look) {
  const std::string list = std::string("menu.") + kOptionListClass;
  return list + " { background-color: " + css_colour(look.surface) + "; border: 1px solid " +
         css_colour(look.border) + "; padding: 4px 0; }\n" +
         list + " menuitem { color: " + css_colour(look.text) + "; font-family: " + look.font_family +
         "; padding: 5px 10px; min-height: 0; }\n" +
         list + " menuitem:hover { background-color: " + css_colour(look.highlight) + "; color: " +
         css_colour(look.text) + "; }\n" +
         list + " menuitem:disabled, " + list + " menuitem:disabled label { color: " + css_colour(look.muted) +
         "; }\n" +
         list + " menuitem.header label { font-weight: bold; }\n" +
         // A tick beside the current entry alone, as a list that marks one value.
         list + " menuitem check { border: none; background: none; box-shadow: none; color: " +
         css_colour(look.text) + "; -gtk-icon-source: none; }\n" +
         list + " menuitem check:checked { -gtk-icon-source: -gtk-icontheme(\"object-select-symbolic\"); }\n" +
         list + " arrow { background-color: " + css_colour(look.surface) + "; color: " + css_colour(look.text) +
         "; }\n";
}

// The row's text at `px` pixels, as the page's text is zoomed.
void size_text(GtkWidget* row, double px) {
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_size_new_absolute(static_cast<int>(px * PANGO_SCALE)));
  gtk_label_set_attributes(GTK_LABEL(gtk_bin_get_child(GTK_BIN(row))), attrs);
  pango_attr_list_unref(attrs);
}

// Labels go in as text: an "&" or "<" in a label is shown, not read as markup.
GtkWidget* list_row(WebKitOptionMenuItem* item, guint index, double px, bool& current) {
  const char* label = webkit_option_menu_item_get_label(item);
  GtkWidget* row = nullptr;
  if (webkit_option_menu_item_is_group_label(item)) {
    row = gtk_menu_item_new_with_label(label);
    size_text(row, px);
    gtk_style_context_add_class(gtk_widget_get_style_context(row), "header");
    gtk_widget_set_sensitive(row, FALSE);
    return row;
  }
  row = gtk_check_menu_item_new_with_label(label);
  size_text(row, px);
  current = webkit_option_menu_item_is_selected(item);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(row), current);
  gtk_widget_set_sensitive(row, webkit_option_menu_item_is_enabled(item));
  if (webkit_option_menu_item_is_group_child(item))
    gtk_widget_set_margin_start(gtk_bin_get_child(GTK_BIN(row)), 12);
  if (const char* tip = webkit_option_menu_item_get_tooltip(item); tip && *tip) gtk_widget_set_tooltip_text(row, tip);
  g_object_set_data(G_OBJECT(row), kIndexKey, GUINT_TO_POINTER(index));
  // Connected after the mark is set, which itself activates the row.
  g_signal_connect(row, "activate", G_CALLBACK(+[](GtkWidget* row, gpointer) {
                     OpenList* list = open_list(gtk_widget_get_parent(row));
                     if (!list->closed)
                       webkit_option_menu_activate_item(list->options.get(),
                                                        GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(row), kIndexKey)));
                   }),
                   nullptr);
  return row;
}

// Ends the list once, whoever ends it; `engine_closed` when the engine did. A menu
// already destroyed holds no list.
void end_list(GtkWidget* menu, bool engine_closed) {
  OpenList* list = open_list(menu);
  if (!list || list->closed) return;
  list->closed = true;
  g_signal_handler_disconnect(list->options.get(), std::exchange(list->engine_close, 0));
  if (!engine_closed) webkit_option_menu_close(list->options.get());
  gtk_widget_destroy(menu);
}

// A menu is deactivated before the chosen row is activated: the engine hears of the
// close after the choice.
void on_deactivate(GtkWidget* menu, gpointer) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer m) -> gboolean {
        end_list(GTK_WIDGET(m), false);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(menu), g_object_unref);
}

std::string folded(const char* text, gssize length = -1) {
  GCharPtr f(g_utf8_casefold(text, length));
  return f.get();
}

// Typing a letter moves to the next entry that begins with it, as in a browser's list.
gboolean on_key(GtkWidget* menu, GdkEventKey* event, gpointer) {
  const gunichar typed = gdk_keyval_to_unicode(event->keyval);
  if (!g_unichar_isgraph(typed) || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  char utf8[6];
  const std::string letter = folded(utf8, g_unichar_to_utf8(typed, utf8));
  std::unique_ptr<GList, decltype(&g_list_free)> rows(gtk_container_get_children(GTK_CONTAINER(menu)), g_list_free);
  GtkWidget* from = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu));
  const int n = static_cast<int>(g_list_length(rows.get()));
  const int start = from ? g_list_index(rows.get(), from) : -1;
  for (int step = 1; step <= n; ++step) {
    const int at = (start + step + n) % n;
    auto* row = GTK_WIDGET(g_list_nth_data(rows.get(), at));
    if (!gtk_widget_is_sensitive(row)) continue;
    if (folded(gtk_menu_item_get_label(GTK_MENU_ITEM(row))).rfind(letter, 0) == 0) {
      gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), row);
      return TRUE;
    }
  }
  return TRUE;
}

// The menu of the engine's list, owning a reference to it; `current` is the row of the
// select's value, if any.
GtkWidget* list_menu(WebKitOptionMenu* options, double px, GtkWidget*& current) {
  GtkWidget* menu = gtk_menu_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(menu), kOptionListClass);
  auto* list = new OpenList{GObjectPtr<WebKitOptionMenu>(WEBKIT_OPTION_MENU(g_object_ref(options)))};
  g_object_set_data_full(G_OBJECT(menu), kListKey, list, [](gpointer p) { delete static_cast<OpenList*>(p); });
  current = nullptr;
  for (guint i = 0, n = webkit_option_menu_get_n_items(options); i < n; ++i) {
    bool is_current = false;
    GtkWidget* row = list_row(webkit_option_menu_get_item(options, i), i, px, is_current);
    if (is_current) current = row;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), row);
  }
  g_signal_connect(menu, "deactivate", G_CALLBACK(on_deactivate), nullptr);
  g_signal_connect(menu, "key-press-event", G_CALLBACK(on_key), nullptr);
  list->engine_close = g_signal_connect(options, "close", G_CALLBACK(+[](WebKitOptionMenu*, GtkWidget* m) {
                                          end_list(m, true);
                                        }),
                                        menu);
  return menu;
}

gboolean on_show_option_menu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* event, GdkRectangle* rect,
                             gpointer font_px) {
  GtkWidget* current = nullptr;
  const double px = GPOINTER_TO_INT(font_px) * webkit_web_view_get_zoom_level(view);
  GtkWidget* menu = list_menu(options, px, current);
  gtk_widget_set_size_request(menu, rect->width, -1);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(view), nullptr);
  gtk_widget_show_all(menu);
  // Under the select, left-aligned and at least as wide, as browsers place it.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GdkRectangle at = *rect;
  gtk_widget_translate_coordinates(GTK_WIDGET(view), top, rect->x, rect->y, &at.x, &at.y);
  gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(top), &at, GDK_GRAVITY_SOUTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, event);
  // Without its grab (another program holds the pointer or keyboard) GTK shows nothing and
  // never deactivates the menu: the engine must still hear that the list closed, once it
  // listens, after this handler.
  if (!gtk_widget_get_mapped(menu)) {
    on_deactivate(menu, nullptr);
    return TRUE;
  }
  if (current) gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), current);
  return TRUE;
}

}  // namespace

void present_option_menus(WebKitWebView* view, const OptionListLook& look) {
  auto provider = css_provider(list_css(look));
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(view)),
                                            GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_signal_connect(view, "show-option-menu", G_CALLBACK(on_show_option_menu), GINT_TO_POINTER(look.font_px));
}

}  // namespace fw
