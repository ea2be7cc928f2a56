// Start-up of the host.
#pragma once

#include "framework/app.h"
#include "relay/relay.h"

namespace app {

// Assembles (link opener, dispatcher, `setup`), builds the context on a thread with
// an 8 MiB stack, builds the application and runs it; never returns. Test programs
// pass their own relay configuration and setup hook, and may add commands of their own
// (`more`, asked for what the dispatcher does not take).
[[noreturn]] void run_host(const relay::ClientConfig& relay_config, fw::SetupHook setup,
                           fw::CommandHandler more = {});

// The program: reads no input of its own and never returns.
[[noreturn]] void host_main();

}  // namespace app
