// The link opener: hands addresses to the desktop's default handler (a browser for
// http and https), for host code and, through a page command, for pages.
#pragma once

#include "framework/bridge.h"
#include "framework/error.h"

#include <string_view>

namespace fw {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Does not wait for the opened application.
  virtual Status open(std::string_view address) = 0;
};

// The desktop's default handler, through GIO.
class DesktopLinkOpener final : public LinkOpener {
 public:
  Status open(std::string_view address) override;
};

inline constexpr const char* kOpenUrlCommand = "link_open_url";

// Adds the page command `link_open_url` ({url}) to `commands`.
void add_link_opener_commands(FacilityCommands& commands, LinkOpener& opener);

// Page script: primary clicks on http, https, mailto and tel links that target
// "_blank" or are made with Ctrl or Shift go to the default handler.
std::string_view link_opener_script();

}  // namespace fw
