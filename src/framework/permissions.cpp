/*
 * A command is admitted when any one grant matches the window label, lists the command and, if a
 * url is given, has a scope pattern matching it; with no grants nothing is admitted.
 */
#include "framework/permissions.h"

#include "framework/url.h"

#include <algorithm>

namespace fw {

bool PermissionSet::admits(std::string_view label, std::string_view command,
                           const std::string* url) const {
  return std::any_of(grants.begin(), grants.end(), [&](const Grant& g) {
    if (!glob_match(g.window_pattern, label)) return false;
    if (std::find(g.commands.begin(), g.commands.end(), command) == g.commands.end()) return false;
    if (!url) return true;
    return std::any_of(g.url_scope.begin(), g.url_scope.end(),
                       [&](const std::string& p) { return glob_match(p, *url); });
  });
}

}  // namespace fw
