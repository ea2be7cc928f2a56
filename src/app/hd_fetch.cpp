/*
 * Checks a page's hd_fetch arguments and checks the URL with relay::allowed, then runs the
 * exchange on a blocking worker, which answers the page through the responder it captured.
 */
#include "app/hd_fetch.h"

#include "framework/task_pool.h"

#include <variant>

namespace app {

void run_hd_fetch(fw::Call call, const relay::ClientConfig& config) {
  auto parsed = relay::parse_args(call.args);
  // A parse failure rejects the call with the parser's own message.
  if (auto* error = std::get_if<std::string>(&parsed)) return call.responder->reject(*error);
  auto request = std::get<relay::Request>(std::move(parsed));
  if (!relay::allowed(request.url)) return call.responder->reject("nicht erlaubt");
  try {
    fw::TaskPool::shared().spawn_blocking(
      [request = std::move(request), responder = call.responder, &config] {
        // config is held by reference, so it must outlive the worker; the callers shown pass a
        // static.
        auto outcome = relay::exchange(request, config);
        if (auto* error = std::get_if<std::string>(&outcome)) return responder->reject(*error);
        // Written straight to text: the body may be 64 MiB of Base64.
        responder->resolve_json(relay::to_json_text(std::get<relay::Response>(std::move(outcome))));
      });
  } catch (const std::exception& e) {
    // If the worker cannot be spawned, the page still gets a rejection instead of a call that
    // never ends.
    call.responder->reject(std::string("the exchange could not start: ") + e.what());
  }
}

}  // namespace app
