// The page bridge: how page scripts of the private origin call host commands.
#pragma once

#include "framework/call.h"
#include "framework/permissions.h"

#include <map>
#include <string>
#include <string_view>

namespace fw {

// Commands that the framework's facilities answer themselves.
using FacilityCommands = std::map<std::string, std::function<void(Call&&)>, std::less<>>;

struct BridgeConfig {
  std::string key;             // random per process; only the bridge script knows it
  std::string private_origin;  // "scheme://host"
  const PermissionSet* permissions = nullptr;
  const FacilityCommands* facilities = nullptr;
  CommandHandler handler;
};

// 16 bytes from the system's random source, as hex.
std::string random_bridge_key();

// Compares two keys in a time that does not depend on where they differ.
bool keys_match(std::string_view a, std::string_view b);

// Page script that defines window.__fwBridge: invoke(command, args) -> Promise, and
// dragOutFile(slot, name, blob) -> Promise of a file:// address.
std::string bridge_script(std::string_view key);

// The name of the script message handler the bridge posts to.
inline constexpr const char* kBridgeHandlerName = "fw";

// Checks one posted message ({key, cmd, args}) from the page at `page_uri` in window
// `label`, then hands it to a facility or the application's handler. Every refusal
// rejects the call through `responder`.
void route_call(const BridgeConfig& config, const nlohmann::json& message,
                std::string_view page_uri, const std::string& label,
                std::shared_ptr<Responder> responder);

}  // namespace fw
