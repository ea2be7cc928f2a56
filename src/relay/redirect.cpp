#include "relay/redirect.h"

#include "relay/http_syntax.h"

#include <algorithm>

namespace relay {
namespace {

bool is_one_of(std::string_view method, std::initializer_list<std::string_view> methods) {
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

}  // namespace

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

Request redirected(const Request& from, std::string url, std::string method) {
  Request next{std::move(url), std::move(method), std::nullopt, {}};
  for (const auto& [name, value] : from.headers) {
    const std::string key = lower(name);
    if (key != "content-length" && key != "cookie" && key != "authorization")
      next.headers.emplace_back(name, value);
  }
  return next;
}

}  // namespace relay
