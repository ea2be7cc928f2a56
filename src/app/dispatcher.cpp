/*
 * Hands an hd_fetch call to the shared task pool by move; any other call is left untouched for the
 * next handler.
 */
#include "app/dispatcher.h"

#include "app/hd_fetch.h"
#include "framework/task_pool.h"

namespace app {

bool dispatch_command(fw::Call&& call, const relay::ClientConfig& relay_config) {
  if (call.command != "hd_fetch") return false;
  fw::TaskPool::shared().spawn(
      [call = std::move(call), &relay_config]() mutable { run_hd_fetch(std::move(call), relay_config); });
  return true;
}

}  // namespace app
