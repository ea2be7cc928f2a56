// Starts the application's own page commands.
#pragma once

#include "framework/call.h"
#include "relay/relay.h"

namespace app {

// Takes the call when it names "hd_fetch" exactly and starts it on the task pool
// without waiting; answers false for every other name.
bool dispatch_command(fw::Call&& call, const relay::ClientConfig& relay_config);

}  // namespace app
