// One HTTP request and its response over a libcurl handle of its own.
#pragma once

#include "relay/relay.h"

#include <optional>
#include <string>
#include <variant>

namespace relay {

struct Redirect {
  std::string url;     // the location, resolved against the request's address
  std::string method;  // of the repeated request
};

struct Outcome {
  Response response;                // status and headers; the body unless redirected
  std::optional<Redirect> redirect;  // set when the relay follows this response
};

// Sends `request` (already checked) and reads the answer; the error is the client's text.
std::variant<Outcome, std::string> transfer(const Request& request, const ClientConfig& config);

}  // namespace relay
