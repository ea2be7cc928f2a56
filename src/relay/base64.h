// Standard Base64 (RFC 4648 alphabet) with "=" padding.
#pragma once

#include <string>
#include <string_view>

namespace relay {

std::string base64(std::string_view bytes);

}  // namespace relay
