// Test program: the other side of a drag, as a file manager or video editor would be.
//   drag_peer source X Y uri...   offers the uris as text/uri-list from a square at X,Y
//   drag_peer target X Y          takes a text/uri-list dropped on a square at X,Y
//   drag_peer peek X Y            asks for the text/uri-list while a drag moves over its
//                                 square, as some file managers do, and takes no drop
// Each prints "at CX CY" (the square's centre on the screen) once it is shown; the
// target then prints one JSON line per file it was given (address, name, size,
// SHA-256 of its bytes) and ends; the peek prints the same for what it was shown.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> offered;

std::string sha256_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    g_checksum_update(sum, reinterpret_cast<const guchar*>(buffer), in.gcount());
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

void report_file(const char* uri) {
  nlohmann::json line{{"address", uri}};
  if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
    gchar* name = g_path_get_basename(path);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    line["name"] = name;
    line["size"] = in ? static_cast<long long>(in.tellg()) : -1;
    line["sha256"] = sha256_of(path);
    g_free(name);
    g_free(path);
  }
  std::cout << line.dump() << std::endl;
}

void on_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> uris;
  for (auto& u : offered) uris.push_back(u.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(data, uris.data());
}

void on_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** u = uris; u && *u; ++u) report_file(*u);  // read now, while the drag is on
  g_strfreev(uris);
  std::cout << "done" << std::endl;
  gtk_main_quit();
}

gboolean on_peek_motion(GtkWidget* box, GdkDragContext* context, gint, gint, guint time, gpointer) {
  static GdkDragContext* asked = nullptr;
  if (asked != context) gtk_drag_get_data(box, context, gdk_atom_intern_static_string("text/uri-list"), time);
  asked = context;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_peeked(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** u = uris; u && *u; ++u) report_file(*u);
  g_strfreev(uris);
  std::cout << "shown" << std::endl;
}

gboolean on_mapped(GtkWidget* box, GdkEvent*, gpointer) {
  g_timeout_add(300, [](gpointer w) -> gboolean {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w)), &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(w), &a);
    std::cout << "at " << x + a.x + a.width / 2 << " " << y + a.y + a.height / 2 << std::endl;
    return G_SOURCE_REMOVE;
  }, box);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  for (int i = 4; i < argc; ++i) offered.emplace_back(argv[i]);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ("drag peer " + mode).c_str());
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_set_size_request(box, 160, 160);
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  if (mode == "source") {
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), nullptr);
  } else if (mode == "peek") {
    gtk_drag_dest_set(box, GtkDestDefaults(0), &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-motion", G_CALLBACK(on_peek_motion), nullptr);
    g_signal_connect(box, "drag-data-received", G_CALLBACK(on_peeked), nullptr);
  } else {
    gtk_drag_dest_set(box, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(box, "drag-data-received", G_CALLBACK(on_received), nullptr);
  }
  g_signal_connect(box, "map-event", G_CALLBACK(on_mapped), nullptr);
  gtk_widget_add_events(box, GDK_STRUCTURE_MASK);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
}
