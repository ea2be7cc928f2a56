#include "relay/request_headers.h"

#include "relay/http_syntax.h"

namespace relay {
namespace {

// libcurl drops a header given as "Name:" without a value; "Name;" sends it empty.
std::string line(const std::string& name, const std::string& value) {
  return trim(value).empty() ? name + ";" : name + ": " + value;
}

}  // namespace

std::optional<std::string> check_request(const Request& request) {
  // The method goes into the request line as it is; a space or line break there would
  // forge the request.
  if (!is_token(request.method)) return "invalid HTTP method";
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name)) return "invalid HTTP header name";
    if (!is_plain_value(value)) return "invalid HTTP header value for '" + name + "'";
  }
  return std::nullopt;
}

std::vector<std::string> header_lines(const Headers& headers) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : headers) {
    if (iequals(name, "host") || iequals(name, "content-length")) continue;
    lines.push_back(line(name, value));
  }
  if (!first_value(headers, "accept-encoding").has_value() && !first_value(headers, "range").has_value())
    lines.emplace_back("accept-encoding: gzip");
  if (!first_value(headers, "content-type").has_value()) lines.emplace_back("Content-Type:");
  if (!first_value(headers, "expect").has_value()) lines.emplace_back("Expect:");
  return lines;
}

}  // namespace relay
