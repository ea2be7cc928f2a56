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

// Reads scheme and host as the WHATWG URL Standard does, as the web view itself
// does; `text` stays as given. An address that does not parse gives nothing.
std::optional<ParsedUrl> parse_url(std::string_view text);

// The path a file:// address names on this machine: none for an address that names
// another host (whatever path it holds) or is no file:// address.
std::optional<std::string> local_file_path(const std::string& uri);

// Matches `text` against a pattern in which `*` stands for any text.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace fw
