// Standard Base64 (RFC 4648 alphabet) with "=" padding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relay {

// The length of the Base64 text of `n` bytes.
constexpr std::size_t base64_size(std::size_t n) { return (n + 2) / 3 * 4; }

// Appends the Base64 of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace relay
