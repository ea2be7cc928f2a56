// Hosts read as the WHATWG URL Standard reads them, the way the web view itself does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The host of an address with a special scheme (http, https, ws, wss, ftp, file):
// percent-decoded, in its ASCII form, IPv4 numbers as dotted decimal, IPv6 in
// brackets. Nothing when the host is not valid.
std::optional<std::string> parse_special_host(std::string_view input);

// The host of any other scheme, kept as written (non-ASCII percent-encoded).
std::optional<std::string> parse_opaque_host(std::string_view input);

}  // namespace fw
