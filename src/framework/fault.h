// The fault path: a fault ends the process at once, with no unwinding or clean-up.
#pragma once

#include <string_view>

namespace fw {

inline constexpr int kFaultExitCode = 7;

// Writes `message` to standard error and ends the process with code 7.
[[noreturn]] void fault(std::string_view message);

}  // namespace fw
