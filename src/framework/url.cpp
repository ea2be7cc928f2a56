/*
 * Splits an address into its scheme and host the way the URL Standard reads them. parse_url strips
 * the input and reads the scheme. It then finds the authority according to whether the scheme is
 * special, and hands the host text to parse_special_host or parse_opaque_host. The text it keeps
 * is the stripped input. glob_match and local_file_path are separate helpers that parse_url does
 * not use.
 */
#include "framework/url.h"

#include "framework/gobject_ptr.h"
#include "framework/url_host.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace fw {

namespace {

constexpr std::array<std::string_view, 6> kSpecialSchemes{"http", "https", "ws", "wss", "ftp", "file"};

// The standard drops surrounding C0 controls and spaces and every tab and newline.
std::string strip(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::optional<std::string> scheme_of(std::string_view text) {
  const size_t colon = text.find(':');
  // The scheme must start with a letter and end before the first colon, so "1http:x" and ":x" have
  // none and parse_url rejects them; "HTTP:" gives "http".
  if (colon == 0 || colon == std::string_view::npos || !g_ascii_isalpha(text[0])) return std::nullopt;
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += g_ascii_tolower(c);
  }
  return scheme;
}

// The host text of the authority: after the last "@", up to a ":" outside brackets.
std::string_view host_text(std::string_view authority) {
  // Userinfo may itself hold ':', so only what follows the last '@' counts, and brackets keep an
  // IPv6 host's colons from being read as the port: "u:p@[::1]:80" gives "[::1]".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  bool bracket = false;
  for (size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') bracket = true;
    if (authority[i] == ']') bracket = false;
    if (authority[i] == ':' && !bracket) return authority.substr(0, i);
  }
  return authority;
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view input) {
  const std::string text = strip(input);
  auto scheme = scheme_of(text);
  if (!scheme) return std::nullopt;
  ParsedUrl parsed{*scheme, std::nullopt, text};
  std::string_view rest = std::string_view(text).substr(scheme->size() + 1);
  const bool special = std::find(kSpecialSchemes.begin(), kSpecialSchemes.end(), *scheme) != kSpecialSchemes.end();
  // Special schemes take any run of slashes and backslashes before the authority;
  // the others have one only after "//".
  const char* ends = special ? "/\\?#" : "/?#";
  if (special && *scheme != "file") {
    // For "HTTP:\\\\example.com/x" every leading slash and backslash goes, leaving
    // "example.com/x". file: takes the branch below instead, so its host can be empty.
    rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  } else if (rest.starts_with("//") || (*scheme == "file" && rest.starts_with("\\\\"))) {
    rest.remove_prefix(2);
  } else {
    // Without an authority, as in "mailto:a@b" or "file:/x", the address is valid but has no host.
    return parsed;
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of(ends));
  const std::string_view host = host_text(authority);
  if (host.empty()) {
    if (special && *scheme != "file") return std::nullopt;
    return parsed;
  }
  auto read = special ? parse_special_host(host) : parse_opaque_host(host);
  if (!read) return std::nullopt;
  if (*scheme == "file" && *read == "localhost") return parsed;
  parsed.host = std::move(*read);
  return parsed;
}

// Remembers the last '*' and where in the text it began; on a mismatch the star takes one more
// character and matching resumes after it. For "a*c" against "abc", 'b' fails against 'c', the
// star takes "b", then 'c' matches. Trailing stars match nothing.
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

std::optional<std::string> local_file_path(const std::string& uri) {
  gchar* named_host = nullptr;
  GCharPtr path(g_filename_from_uri(uri.c_str(), &named_host, nullptr));
  const GCharPtr host(named_host);
  if (!path) return std::nullopt;
  if (host && g_ascii_strcasecmp(host.get(), "localhost") != 0 && g_ascii_strcasecmp(host.get(), g_get_host_name()) != 0)
    return std::nullopt;
  return std::string(path.get());
}

}  // namespace fw
