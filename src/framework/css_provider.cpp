#include "framework/css_provider.h"

#include <gtk/gtk.h>

namespace fw {

// The sheets are the program's own fixed text: there is no failure to handle at run
// time, and GTK skips a rule it cannot read.
GObjectPtr<GtkCssProvider> css_provider(const std::string& css) {
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
  return provider;
}

}  // namespace fw
