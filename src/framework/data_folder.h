// The per-user folders of an application, named after its identifier.
#pragma once

#include "framework/error.h"

#include <string>

namespace fw {

// The session's runtime folder (XDG_RUNTIME_DIR); empty when it is not set or not an
// absolute path.
std::string user_runtime_folder();

// <XDG data>/<identifier>, created readable by the user alone.
Expected<std::string> app_data_folder(const std::string& identifier);
// <XDG cache>/<identifier>, created readable by the user alone.
Expected<std::string> app_cache_folder(const std::string& identifier);

}  // namespace fw
