// The response headers as the page gets them.
#pragma once

#include "relay/relay.h"

namespace relay {

// True when the body comes gzip-encoded, so the relay decodes it.
bool is_gzip(const Headers& raw);

// Lower-case names with the first value of each; a name that is not a token
// or whose first value is not plain ASCII is left out, and so are content-encoding and content-length of a
// decoded body.
Headers result_headers(const Headers& raw, bool decoded);

}  // namespace relay
