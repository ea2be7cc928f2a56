/*
 * Byte-level ASCII helpers for HTTP text: token and value checks, trimming, lower-casing and
 * case-blind comparison, plus a case-blind header lookup built on them. Each one tests explicit
 * byte ranges and never consults the locale.
 */
#include "relay/http_syntax.h"

#include <algorithm>

namespace relay {
namespace {

bool is_tchar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // OR-ing in 0x20 folds 'A' (0x41) onto 'a' (0x61). A byte such as '@' (0x40) becomes 0x60, which
  // lies outside a–z, so this test rejects it.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Only A–Z move by 32, so bytes above 0x7F stay as they are.
char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The empty text is not a token.
bool is_token(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); });
}

// The empty text passes, while CR, LF, NUL and bytes from 0x80 up fail, so a value can never end a
// header line early.
bool is_plain_value(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b <= 0x7e);
  });
}

// The result views the caller's text, so that text must outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_char);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_char(x) == lower_char(y); });
}

// Only the first match counts, and a later header of the same name is ignored. The view points
// into `headers`, so it is valid only while that vector is left unchanged.
std::optional<std::string_view> first_value(const Headers& headers, std::string_view name) {
  const auto it = std::find_if(headers.begin(), headers.end(),
                               [&](const auto& header) { return iequals(header.first, name); });
  if (it == headers.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace relay
