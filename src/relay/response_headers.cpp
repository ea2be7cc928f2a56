/*
 * Tells whether a response body arrives gzip-encoded and turns the raw response headers into the
 * list the page gets, using the same first-value lookup for both.
 */
#include "relay/response_headers.h"

#include "relay/http_syntax.h"

#include <unordered_set>

namespace relay {

bool is_gzip(const Headers& raw) {
  const auto encoding = first_value(raw, "content-encoding");
  return encoding && (iequals(*encoding, "gzip") || iequals(*encoding, "x-gzip"));
}

Headers result_headers(const Headers& raw, bool decoded) {
  Headers result;
  std::unordered_set<std::string> seen;  // a later value never counts, even when the first is left out
  for (const auto& [raw_name, value] : raw) {
    if (!is_token(raw_name)) continue;
    std::string name = lower(raw_name);
    // After decoding, these would describe the encoded bytes, not the body the page gets.
    if (decoded && (name == "content-encoding" || name == "content-length")) continue;
    if (!seen.insert(name).second) continue;
    if (is_plain_value(value)) result.emplace_back(std::move(name), value);
  }
  return result;
}

}  // namespace relay
