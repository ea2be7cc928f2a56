// The relay result record the page receives.
#include "relay/relay.h"

namespace relay {
namespace {

nlohmann::json headers_object(const Headers& headers) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : headers) object[name] = value;
  return object;
}

}  // namespace

std::string to_json_text(Response response) {
  // Written by hand to keep the field order; Base64 needs no escaping. The body's text
  // becomes the record: the sink made room for status and headers, so up to 89 MB move
  // up within their own buffer (some 10 ms) instead of going to a new one.
  const std::string head = R"({"status":)" + std::to_string(response.status) + R"(,"headers":)" +
                           headers_object(response.headers).dump() + R"(,"body":")";
  std::string text = std::move(response.body);
  text.insert(0, head);
  text += R"("})";
  return text;
}

}  // namespace relay
