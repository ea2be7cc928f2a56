// The relay result record the page receives.
#include "relay/base64.h"
#include "relay/relay.h"

namespace relay {
namespace {

nlohmann::json headers_object(const Headers& headers) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : headers) object[name] = value;
  return object;
}

}  // namespace

std::string to_json_text(const Response& response) {
  // Written by hand to keep the field order; Base64 needs no escaping.
  std::string text = R"({"status":)" + std::to_string(response.status) + R"(,"headers":)" +
                     headers_object(response.headers).dump() + R"(,"body":")";
  text.reserve(text.size() + base64_size(response.body.size()) + 2);
  append_base64(text, response.body);
  return text += R"("})";
}

}  // namespace relay
