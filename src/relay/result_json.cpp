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

// Written by hand to keep the field order; Base64 needs no escaping.
std::string record_head(std::uint16_t status, const Headers& headers) {
  return R"({"status":)" + std::to_string(status) + R"(,"headers":)" + headers_object(headers).dump() +
         R"(,"body":")";
}

std::string to_json_text(Response response) {
  std::string text = std::move(response.text);
  if (response.body_at == 0) text.insert(0, record_head(response.status, response.headers));
  text += R"("})";
  return text;
}

}  // namespace relay
