/*
 * Reads the download notice that sits beside the web view in the view's parent. The notice is
 * found by its style class among the parent's children. download_notice_lines walks each line's
 * visible widget tree, collecting label texts, whether a progress bar is present, and button
 * centres in view coordinates. download_notice_area joins the lines' allocations and translates
 * them, along with the column's clip, into view coordinates.
 */
#include "probe_notice.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace probe {
namespace {

// Holds the view used for coordinate translation and the line's JSON as it is being filled.
struct Walk {
  GtkWidget* view;
  nlohmann::json line;
};

void walk(GtkWidget* widget, Walk& w) {
  // An invisible widget hides its whole subtree, so the subtree is skipped.
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_BUTTON(widget)) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, w.view, a.width / 2, a.height / 2, &x, &y);
    w.line["buttons"].push_back({{"label", gtk_button_get_label(GTK_BUTTON(widget))}, {"x", x}, {"y", y}});
    // Returning here keeps the button's own label out of the line's texts.
    return;
  }
  if (GTK_IS_LABEL(widget)) w.line["texts"].push_back(gtk_label_get_text(GTK_LABEL(widget)));
  // Any visible progress bar anywhere in the line marks it as running.
  if (GTK_IS_PROGRESS_BAR(widget)) w.line["running"] = true;
  if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* c, gpointer p) { walk(c, *static_cast<Walk*>(p)); }, &w);
}

GtkWidget* notice_column(GtkWidget* view) {
  GtkWidget* overlay = gtk_widget_get_parent(view);
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
  for (GList* c = children; c; c = c->next)
    if (gtk_style_context_has_class(gtk_widget_get_style_context(GTK_WIDGET(c->data)), "fw-download-notice"))
      found = GTK_WIDGET(c->data);
  g_list_free(children);
  return found;
}

}  // namespace

nlohmann::json download_notice_lines(WebKitWebView* view) {
  nlohmann::json lines = nlohmann::json::array();
  GtkWidget* column = notice_column(GTK_WIDGET(view));
  if (!column) return lines;
  GList* children = gtk_container_get_children(GTK_CONTAINER(column));
  for (GList* c = children; c; c = c->next) {
    Walk w{GTK_WIDGET(view),
           {{"texts", nlohmann::json::array()}, {"running", false}, {"buttons", nlohmann::json::array()}}};
    walk(GTK_WIDGET(c->data), w);
    lines.push_back(std::move(w.line));
  }
  g_list_free(children);
  return lines;
}

nlohmann::json download_notice_area(WebKitWebView* view) {
  GtkWidget* column = notice_column(GTK_WIDGET(view));
  GList* lines = column ? gtk_container_get_children(GTK_CONTAINER(column)) : nullptr;
  // With no column, or a column without lines, both fields are null.
  if (!lines) return {{"box", nullptr}, {"drawn", nullptr}};
  GdkRectangle box;
  gtk_widget_get_allocation(GTK_WIDGET(lines->data), &box);
  for (GList* l = lines->next; l; l = l->next) {
    GdkRectangle line;
    gtk_widget_get_allocation(GTK_WIDGET(l->data), &line);
    // The box grows to cover every line; for example, (0, 0, 100×20) joined with (0, 24, 100×20)
    // gives (0, 0, 100×44).
    gdk_rectangle_union(&box, &line, &box);
  }
  g_list_free(lines);
  GtkAllocation at, drawn;
  gtk_widget_get_allocation(column, &at);
  gtk_widget_get_clip(column, &drawn);
  // Allocations and clips count from the window the column lies in, not from the column.
  const auto in_view = [&](const GdkRectangle& r) {
    int left = 0, top = 0;
    // Subtracting the column's allocation origin gives column-relative coordinates, which
    // gtk_widget_translate_coordinates expects.
    gtk_widget_translate_coordinates(column, GTK_WIDGET(view), r.x - at.x, r.y - at.y, &left, &top);
    return nlohmann::json{left, top, left + r.width, top + r.height};
  };
  return {{"box", in_view(box)}, {"drawn", in_view(drawn)}};
}

}  // namespace probe
