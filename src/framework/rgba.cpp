#include "framework/rgba.h"

#include "framework/gobject_ptr.h"

#include <gdk/gdk.h>

namespace fw {

std::string css_colour(const Rgba& c) {
  const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  GCharPtr text(gdk_rgba_to_string(&rgba));  // not printf: a decimal comma would break the rule
  return text.get();
}

}  // namespace fw
