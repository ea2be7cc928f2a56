// Keeps outside web pages out of the window: they open in the default browser.
#pragma once

#include "framework/link_opener.h"
#include "framework/url.h"

#include <string_view>

namespace app {

// True lets the web view go on; false cancels, after an outside http(s) address has
// been handed to `opener`. `private_scheme` serves the built-in files.
bool guard_navigation(const fw::ParsedUrl& target, fw::LinkOpener& opener, std::string_view private_scheme);

}  // namespace app
