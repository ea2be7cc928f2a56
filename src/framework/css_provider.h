// A GTK style provider made from a style sheet's text.
#pragma once

#include "framework/gobject_ptr.h"

#include <string>

typedef struct _GtkCssProvider GtkCssProvider;

namespace fw {

// The rules of `css`, for the widget or screen that should draw by them.
GObjectPtr<GtkCssProvider> css_provider(const std::string& css);

}  // namespace fw
