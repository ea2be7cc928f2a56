// Serves the built-in files at the private origin through a custom URI scheme.
#pragma once

#include "framework/app_context.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace fw {

// Registers the scheme as secure and CORS-enabled, so its pages get a secure
// context, local storage and same-origin fetch. `files` must outlive the context.
void serve_private_origin(WebKitWebContext* context, const PrivateOrigin& origin, const FileTable& files);

}  // namespace fw
