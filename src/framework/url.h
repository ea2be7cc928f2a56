// Addresses as the web view hands them over, split into the parts decisions need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct ParsedUrl {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // none for mailto:, about:, file:///...
  std::string text;                 // the full address, fragment included
};

// The web view has already normalised the address (scheme and http(s) hosts in
// lower case); an address that does not parse gives nothing.
std::optional<ParsedUrl> parse_url(std::string_view text);

// Matches `text` against a pattern in which `*` stands for any text.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace fw
