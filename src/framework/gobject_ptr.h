// Owning pointers for GLib, GObject and GTK handles.
#pragma once

#include <glib-object.h>

#include <memory>

namespace fw {

// Deleters for std::unique_ptr, one per GLib kind of handle; unique_ptr never calls them on null,
// so an empty handle releases nothing.
struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GBytesUnref {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct GVariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
// For null-terminated string arrays: g_strfreev frees each string, then the array.
struct GStrvFree {
  void operator()(gchar** v) const { g_strfreev(v); }
};

// Releases with g_object_unref, so T must be a GObject type.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// Takes over a reference that the caller already owns.
template <class T>
GObjectPtr<T> adopt(T* p) {
  // Adds no reference: a pointer the caller only borrows must be given a reference of its own
  // first.
  return GObjectPtr<T>(p);
}

}  // namespace fw
