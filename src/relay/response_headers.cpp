#include "relay/response_headers.h"

#include "relay/http_syntax.h"

#include <algorithm>

namespace relay {

std::optional<std::string_view> first_value(const Headers& raw, std::string_view name) {
  const auto it = std::find_if(raw.begin(), raw.end(),
                               [&](const auto& header) { return iequals(header.first, name); });
  if (it == raw.end()) return std::nullopt;
  return std::string_view(it->second);
}

bool is_gzip(const Headers& raw) {
  const auto encoding = first_value(raw, "content-encoding");
  return encoding && (iequals(trim(*encoding), "gzip") || iequals(trim(*encoding), "x-gzip"));
}

Headers result_headers(const Headers& raw, bool decoded) {
  Headers result;
  for (const auto& header : raw) {
    if (!is_token(header.first)) continue;
    std::string name = lower(header.first);
    if (decoded && (name == "content-encoding" || name == "content-length")) continue;
    const bool seen = std::any_of(result.begin(), result.end(),
                                  [&](const auto& entry) { return entry.first == name; });
    if (seen) continue;
    const std::string_view value = trim(*first_value(raw, name));
    if (is_plain_value(value)) result.emplace_back(std::move(name), std::string(value));
  }
  return result;
}

}  // namespace relay
