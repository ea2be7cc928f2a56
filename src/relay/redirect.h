// The relay's own redirect rules (libcurl's differ, so it never follows by itself).
#pragma once

#include "relay/relay.h"

#include <optional>
#include <string>
#include <string_view>

namespace relay {

inline constexpr int kMaxRedirects = 4;

// The method of the repeated request, or nothing when the response is the outcome.
std::optional<std::string> redirect_method(long status, std::string_view method);

// `location` resolved against the address it came from, or nothing when it is no address.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location);

// The request repeated at `url`: no body, and no content-length, cookie or authorization.
Request redirected(const Request& from, std::string url, std::string method);

}  // namespace relay
