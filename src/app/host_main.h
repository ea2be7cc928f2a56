// Start-up of the host.
#pragma once

#include "framework/app.h"
#include "relay/relay.h"

namespace app {

// The assembled application builder: link opener, dispatcher and setup hook.
fw::AppBuilder assemble(const relay::ClientConfig& relay_config, fw::SetupHook setup);

// Builds the application context on a thread with an 8 MiB stack and waits for it.
fw::AppContext build_context_on_thread();

// Builds and runs the application; reads no input of its own and never returns.
[[noreturn]] void host_main();

}  // namespace app
