// The blocking exchange: one request, redirects followed by the relay's rules.
#include "relay/ca_bundle.h"
#include "relay/redirect.h"
#include "relay/request_headers.h"
#include "relay/transfer.h"

namespace relay {

ClientConfig default_config() { return ClientConfig{ca_bundle_pem, {}}; }

std::variant<Response, std::string> exchange(const Request& request, const ClientConfig& config) {
  if (auto refused = check_request(request)) return *refused;
  std::optional<Request> next;  // a redirect's request; the first goes out without a copy
  for (int followed = 0;; ++followed) {
    const Request& current = next ? *next : request;
    auto outcome = transfer(current, config);
    if (auto* error = std::get_if<std::string>(&outcome)) return std::move(*error);
    auto& [response, redirect] = std::get<Outcome>(outcome);
    if (!redirect) return std::move(response);
    if (followed == kMaxRedirects)
      return "too many redirects: more than " + std::to_string(kMaxRedirects) + " in one exchange";
    next = redirected(current, std::move(redirect->url), std::move(redirect->method));
  }
}

}  // namespace relay
