// Small HTTP text rules shared by the request and response sides.
#pragma once

#include "relay/relay.h"

#include <optional>
#include <string>
#include <string_view>

namespace relay {

// RFC 9110 token: what a header name or a method may be.
bool is_token(std::string_view text);

// Only tab, space and visible ASCII.
bool is_plain_value(std::string_view text);

// Without surrounding spaces, tabs, CR and LF.
std::string_view trim(std::string_view text);

// ASCII A-Z lowered; other bytes stay.
std::string lower(std::string_view text);

bool iequals(std::string_view a, std::string_view b);

// The value of the first header called `name` (any letter case).
std::optional<std::string_view> first_value(const Headers& headers, std::string_view name);

}  // namespace relay
