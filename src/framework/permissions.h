// Which framework commands a page may call, per window and page origin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct Grant {
  std::string window_pattern;            // window labels, `*` as wildcard
  std::vector<std::string> commands;     // framework commands admitted
  std::vector<std::string> url_scope;    // for commands taking a `url`: allowed patterns
};

struct PermissionSet {
  std::vector<Grant> grants;

  // A framework command from a local page of window `label`; `url` is checked
  // against the scope when the command takes one.
  bool admits(std::string_view label, std::string_view command, const std::string* url) const;
};

}  // namespace fw
