// Root certificates compiled into the program (generated from Debian's ca-certificates).
#pragma once

#include <string_view>

namespace relay {

extern const std::string_view ca_bundle_pem;

}  // namespace relay
