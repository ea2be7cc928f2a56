// The portal relay: forwards one page request to the portal origin over HTTPS.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace relay {

// The only origin the relay talks to (also the desktop script's HD).
inline constexpr std::string_view kPortalOrigin = SONNELO_PORTAL_ORIGIN;

// The longest body handed to the page; the rest is not read.
inline constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string url;
  std::string method;
  std::optional<std::string> body;
  Headers headers;  // as the page wrote them
};

struct Response {
  std::uint16_t status = 0;
  Headers headers;  // lower-case names, trimmed first values
  // The body in padded standard Base64, as the record carries it, after `body_at`
  // characters of the record's head: a body is written behind its record's head while
  // it arrives, so that up to 89 MB need not move to make room for it.
  std::string text;
  std::size_t body_at = 0;

  std::string_view base64() const { return std::string_view(text).substr(body_at); }
};

// How the client reaches and trusts servers. Pages cannot change it; tests use
// `connect_to` (curl's host:port:host:port form) and their own certificate authority.
struct ClientConfig {
  std::string_view ca_pem;
  std::string connect_to;
};

// The compiled-in root certificates, no redirection of connections.
ClientConfig default_config();

// Reads `url`, `method`, `body`, `headers` in this order; an error names the
// argument and the command.
std::variant<Request, std::string> parse_args(const nlohmann::json& args);

// True when `url` begins with the portal origin followed by "/".
bool allowed(std::string_view url);

// The blocking HTTPS exchange; the error is a plain text.
std::variant<Response, std::string> exchange(const Request& request, const ClientConfig& config);

// The relay result record's text up to the body's Base64.
std::string record_head(std::uint16_t status, const Headers& headers);

// The relay result record as JSON text, fields in the order status, headers, body.
std::string to_json_text(Response response);

}  // namespace relay
