/*
 * Decides how a redirect is followed. It picks the method of the repeated request for each status,
 * resolves the Location against the current address with libcurl's URL parser, and chooses which
 * headers carry over. exchange builds each next request with redirected.
 */
#include "relay/redirect.h"

#include "relay/curl_handles.h"
#include "relay/http_syntax.h"

#include <algorithm>

namespace relay {
namespace {

bool is_one_of(std::string_view method, std::initializer_list<std::string_view> methods) {
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

}  // namespace

// 301–303 turn POST or any other method besides GET and HEAD into GET. 307 and 308 keep only GET,
// HEAD, OPTIONS and TRACE, so a POST there answers nothing and the 3xx response itself is the
// outcome, as it is for every other status.
std::optional<std::string> redirect_method(long status, std::string_view method) {
  switch (status) {
    case 301:
    case 302:
    case 303:
      return is_one_of(method, {"GET", "HEAD"}) ? std::string(method) : "GET";
    case 307:
    case 308:
      if (is_one_of(method, {"GET", "HEAD", "OPTIONS", "TRACE"})) return std::string(method);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  UrlHandle url(curl_url());
  // As libcurl does when it follows: spaces and other bytes outside URLs get encoded.
  constexpr unsigned kLenient = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
  // The base is parsed first and the location is set onto it, so a relative "/b" keeps the base's
  // scheme and host.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location.c_str(), kLenient) != CURLUE_OK)
    return std::nullopt;
  char* resolved = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) return std::nullopt;
  // CurlText frees libcurl's string once it has been copied.
  return std::string(CurlText(resolved).get());
}

Request redirected(const Request& from, std::string url, std::string method) {
  // The body is dropped for every redirect, whatever its method.
  Request next{std::move(url), std::move(method), std::nullopt, {}};
  for (const auto& [name, value] : from.headers) {
    if (!iequals(name, "content-length") && !iequals(name, "cookie") && !iequals(name, "authorization"))
      next.headers.emplace_back(name, value);
  }
  return next;
}

}  // namespace relay
