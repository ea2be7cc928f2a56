// The per-user folders of an application, named after its identifier.
#pragma once

#include "framework/error.h"

#include <string>

namespace fw {

// <XDG data>/<identifier>, created readable by the user alone.
Expected<std::string> app_data_folder(const std::string& identifier);
// <XDG cache>/<identifier>, created readable by the user alone.
Expected<std::string> app_cache_folder(const std::string& identifier);

}  // namespace fw
