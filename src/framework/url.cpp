#include "framework/url.h"

#include <glib.h>

namespace fw {

// Relaxed, like the web view's own parser: a stray "%" in a path or fragment does
// not make an address unusable.
std::optional<ParsedUrl> parse_url(std::string_view text) {
  const std::string copy(text);
  GUri* uri = g_uri_parse(copy.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (!uri) return std::nullopt;
  ParsedUrl parsed;
  parsed.scheme = g_uri_get_scheme(uri);
  for (char& c : parsed.scheme) c = static_cast<char>(g_ascii_tolower(c));
  if (const char* host = g_uri_get_host(uri); host && *host) parsed.host = host;
  parsed.text = copy;
  g_uri_unref(uri);
  return parsed;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace fw
