// The page command hd_fetch: a portal call relayed over HTTPS.
#pragma once

#include "framework/call.h"
#include "relay/relay.h"

namespace app {

// Runs on an async worker: checks the arguments and the origin, then performs the
// exchange on a blocking worker and answers the page.
void run_hd_fetch(fw::Call call, const relay::ClientConfig& config);

}  // namespace app
