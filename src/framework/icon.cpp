/*
 * Decodes PNG bytes into an Icon of packed 8-bit RGBA rows, top row first, width times four bytes
 * each. The decoded image gets an alpha channel added, so images without one come out with opaque
 * alpha, then each row is copied without its stride padding.
 */
#include "framework/app_context.h"
#include "framework/gobject_ptr.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace fw {

std::optional<Icon> icon_from_png(std::string_view png) {
  auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  const bool read = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                            png.size(), nullptr);
  // The loader is closed even after a failed write; either failure, or a loader with no image,
  // gives nullopt.
  if (!gdk_pixbuf_loader_close(loader.get(), nullptr) || !read) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return std::nullopt;
  auto rgba = adopt(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  Icon icon;
  icon.width = gdk_pixbuf_get_width(rgba.get());
  icon.height = gdk_pixbuf_get_height(rgba.get());
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
  // Rowstride may exceed width times four for alignment, so only the first width times four bytes
  // of each row are kept.
  for (int y = 0; y < icon.height; ++y)
    icon.rgba.insert(icon.rgba.end(), pixels + y * stride, pixels + y * stride + icon.width * 4);
  return icon;
}

}  // namespace fw
