// Content type of a served file: its leading signature first, then its extension.
#pragma once

#include <string_view>

namespace fw {

std::string_view content_type_of(std::string_view path, std::string_view content);

}  // namespace fw
