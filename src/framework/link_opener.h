// The link opener: hands addresses to the desktop's default handler (a browser for
// http and https), for host code and, through a page command, for pages; for host
// code it also opens local files and shows them in the file manager.
#pragma once

#include "framework/bridge.h"
#include "framework/error.h"

#include <functional>
#include <string>
#include <string_view>

namespace fw {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Does not wait for the opened application.
  virtual Status open(std::string_view address) = 0;
  // The file at the absolute `path` in its default program.
  virtual Status open_path(const std::string& path) = 0;
  // The file manager, with the item at the absolute `path` selected where the desktop
  // offers that, else showing its folder. `done` hears once whether it worked, perhaps
  // only after this returns.
  using Done = std::function<void(Status)>;
  virtual void reveal_item(const std::string& path, Done done) = 0;
};

// The desktop's default handler, through GIO; items are revealed through the session
// bus's file manager interface when there is one.
class DesktopLinkOpener final : public LinkOpener {
 public:
  Status open(std::string_view address) override;
  Status open_path(const std::string& path) override;
  void reveal_item(const std::string& path, Done done) override;
};

inline constexpr const char* kOpenUrlCommand = "link_open_url";

// Adds the page command `link_open_url` ({url}) to `commands`.
void add_link_opener_commands(FacilityCommands& commands, LinkOpener& opener);

// Page script: primary clicks on http, https, mailto and tel links that target
// "_blank" or are made with Ctrl or Shift go to the default handler.
std::string_view link_opener_script();

}  // namespace fw
