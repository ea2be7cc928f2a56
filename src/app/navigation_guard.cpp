/*
 * Decides whether the window follows a navigation. Local schemes, the private scheme, URLs without
 * a host and localhost hosts stay in the window; other http(s) targets go to the link opener and
 * are refused; any other scheme is allowed.
 */
#include "app/navigation_guard.h"

#include <array>

namespace app {

namespace {

bool is_local_host(std::string_view host) {
  constexpr std::string_view suffix = ".localhost";
  // The size must be strictly greater, so "app.localhost" counts as local but a bare ".localhost"
  // does not.
  return host == "localhost" ||
         (host.size() > suffix.size() && host.substr(host.size() - suffix.size()) == suffix);
}

}  // namespace

bool guard_navigation(const fw::ParsedUrl& target, fw::LinkOpener& opener, std::string_view private_scheme) {
  constexpr std::array<std::string_view, 4> kLocalSchemes{"asset", "about", "blob", "data"};
  for (auto scheme : kLocalSchemes)
    if (target.scheme == scheme) return true;
  if (target.scheme == private_scheme) return true;
  if (!target.host) return true;
  if (is_local_host(*target.host)) return true;
  if (target.scheme == "http" || target.scheme == "https") {
    (void)opener.open(target.text);  // the window stays whether or not a browser started
    return false;
  }
  return true;
}

}  // namespace app
