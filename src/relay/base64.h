// Standard Base64 (RFC 4648 alphabet) with "=" padding.
#pragma once

#include <string>
#include <string_view>

namespace relay {

std::string base64(std::string_view bytes);

// Appends the Base64 of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace relay
