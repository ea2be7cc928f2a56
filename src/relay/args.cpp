// Reading the page's argument object and the origin check.
#include "relay/relay.h"

namespace relay {
namespace {

using json = nlohmann::json;

// Every argument error goes through here, so each message names the command and the argument in
// the same form.
std::string arg_error(std::string_view name, std::string_view reason) {
  return "command hd_fetch: argument '" + std::string(name) + "': " + std::string(reason);
}

// type_name() is nlohmann's name of the JSON type: a number under "url" gives "expected a text,
// got number".
std::string wrong_type(std::string_view name, std::string_view expected, const json& value) {
  return arg_error(name, "expected " + std::string(expected) + ", got " + value.type_name());
}

// The value under `name`, or null when the arguments lack it.
const json& field(const json& args, const char* name) {
  // A static null lets field answer by reference either way; a key present with JSON null
  // therefore counts the same as a missing one.
  static const json kNull;
  const auto it = args.find(name);
  return it == args.end() ? kNull : *it;
}

// Reads a text that must be present into `out`; answers the argument error otherwise.
std::optional<std::string> read_required(const json& args, const char* name, std::string& out) {
  const json& value = field(args, name);
  if (value.is_null()) return arg_error(name, "missing");
  if (!value.is_string()) return wrong_type(name, "a text", value);
  out = value.get<std::string>();
  return std::nullopt;
}

}  // namespace

std::variant<Request, std::string> parse_args(const json& args) {
  // A non-object is reported against "url", the first argument that would have been read.
  if (!args.is_object()) return arg_error("url", "the arguments are not an object");
  Request request;
  // The arguments are checked in the order url, method, body, headers, and only the first failure
  // is reported.
  if (auto error = read_required(args, "url", request.url)) return *error;
  if (auto error = read_required(args, "method", request.method)) return *error;
  if (const json& body = field(args, "body"); !body.is_null()) {
    if (!body.is_string()) return wrong_type("body", "a text", body);
    request.body = body.get<std::string>();
  }
  if (const json& headers = field(args, "headers"); !headers.is_null()) {
    if (!headers.is_object()) return wrong_type("headers", "an object", headers);
    // A JSON object holds each key once, so each header name comes out at most once here.
    for (const auto& [name, value] : headers.items()) {
      if (!value.is_string())
        return arg_error("headers", "the value of '" + name + "' is not a text but " + value.type_name());
      request.headers.emplace_back(name, value.get<std::string>());
    }
  }
  return request;
}

// A character must follow the origin, and it must be '/': the origin plus "/x" passes, while the
// origin alone, or followed by ".x" or ":1", fails, so a longer host name or another port never
// matches.
bool allowed(std::string_view url) {
  return url.size() > kPortalOrigin.size() && url.starts_with(kPortalOrigin) &&
         url[kPortalOrigin.size()] == '/';
}

}  // namespace relay
