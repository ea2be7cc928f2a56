/*
 * Writes a fault message to standard error with raw write calls, then ends the process at once
 * with _exit.
 */
#include "framework/fault.h"

#include <unistd.h>

namespace fw {

namespace {

void write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void fault(std::string_view message) {
  write_all(message);
  write_all("\n");
  ::_exit(kFaultExitCode);
}

}  // namespace fw
