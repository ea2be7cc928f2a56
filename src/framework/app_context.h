// What the framework needs to know about an application apart from its code.
#pragma once

#include "framework/file_table.h"
#include "framework/permissions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw {

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
};

struct Identity {
  std::string name;
  SemVer version;
  std::string identifier;  // reverse domain; names the per-user data folder
};

struct Icon {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The origin that serves the built-in files: scheme://host, the host ending in ".localhost".
struct PrivateOrigin {
  std::string scheme;
  std::string host;

  std::string text() const { return scheme + "://" + host; }
};

struct AppContext {
  Identity identity;
  std::optional<Icon> default_icon;
  PermissionSet permissions;
  FileTable files;
  PrivateOrigin origin;
};

// Decodes a PNG into RGBA pixels; nothing when it cannot.
std::optional<Icon> icon_from_png(std::string_view png);

}  // namespace fw
