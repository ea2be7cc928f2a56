// Test seam of the window probe: the web view's outside requests go through a loopback
// proxy that stands in for the services, whose certificate is trusted for their hosts only.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;

namespace probe {

void route_through_fakes(WebKitWebContext* context, const std::string& proxy_uri, const std::string& cert_file,
                         const std::vector<std::string>& hosts);

}  // namespace probe
