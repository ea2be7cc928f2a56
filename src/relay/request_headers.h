// What goes into the request line and headers, and what the client refuses to send.
#pragma once

#include "relay/relay.h"

#include <optional>
#include <string>
#include <vector>

namespace relay {

// The client's own User-Agent, sent unless the page gives one.
inline constexpr const char* kUserAgent = "Sonnelo/1.0.0";

// The error text for a method or header the client cannot send.
std::optional<std::string> check_request(const Request& request);

// libcurl header lines: the page's headers (without host and content-length), the
// client's accept-encoding, and blanks that stop libcurl adding its own content type
// and Expect.
std::vector<std::string> header_lines(const Headers& headers);

}  // namespace relay
