// Serves the private origin through a custom URI scheme: the built-in files, and the
// framework's own path for drag-out files.
#pragma once

#include "framework/app_context.h"
#include "framework/drag_out_files.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace fw {

struct PrivateServing {
  PrivateOrigin origin;
  const FileTable* files = nullptr;
  std::string bridge_key;  // a page's drag-out bytes must carry it
  DragOutFiles* drag_out = nullptr;
};

// Registers the scheme as secure and CORS-enabled, so its pages get a secure
// context, local storage and same-origin fetch. `serving` must outlive the context.
void serve_private_origin(WebKitWebContext* context, const PrivateServing& serving);

}  // namespace fw
