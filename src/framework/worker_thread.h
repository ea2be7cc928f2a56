// Work that must not hold up the window: done on a worker thread, answered on the
// main thread.
#pragma once

#include <functional>

namespace fw {

// Runs `work` on one of GLib's worker threads, then `then` on the main context of the
// calling thread. Whatever the two share, they share through their captures.
void run_on_worker(std::function<void()> work, std::function<void()> then);

}  // namespace fw
