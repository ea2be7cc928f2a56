/*
 * Turns host text into the canonical form the URL Standard gives it. Both entry points send
 * bracketed hosts to parse_ipv6. parse_special_host decodes a name and converts it to ASCII. When
 * the name's last label is numeric, it is rewritten as a dotted-decimal IPv4 address; otherwise it
 * is kept as a domain. parse_opaque_host only rejects forbidden characters and percent-encodes the
 * rest.
 */
#include "framework/url_host.h"

#include "framework/file_server.h"
#include "framework/gobject_ptr.h"

#include <gio/gio.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fw {

namespace {

bool is_forbidden_host_char(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' ||
         c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' ||
         c == '|';
}

bool is_forbidden_domain_char(unsigned char c) {
  // Domains also refuse control bytes, '%' and DEL, which an opaque host would percent-encode or
  // keep.
  return is_forbidden_host_char(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// One IPv4 part: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = g_ascii_xdigit_value(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    // Clamping keeps the running value from overflowing on long inputs while leaving it at or
    // above every limit parse_ipv4 checks.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // too large either way
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// A host whose last label is a number is an IPv4 address or invalid.
bool ends_in_number(std::string_view host) {
  auto parts = split_dots(host);
  // One trailing dot is ignored, so "1.2.3.4." ends in "4".
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  return false;
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::uint64_t address = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    auto n = ipv4_number(parts[i]);
    if (!n) return std::nullopt;
    const bool last = i + 1 == parts.size();
    // Each part before the last takes one byte; the last fills all bytes left. For "127.1" that is
    // 127, then 1 (below 2^24), giving 127.0.0.1. A lone part may reach 2^32 - 1.
    const std::uint64_t room = last ? (1ull << (8 * (5 - parts.size()))) : 256;
    if (*n >= room) return std::nullopt;
    address = last ? address * room + *n : address * 256 + *n;
  }
  // Parts before the last each filled one byte from the top.
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(address >> 24 & 255), unsigned(address >> 16 & 255),
                unsigned(address >> 8 & 255), unsigned(address & 255));
  return std::string(text);
}

// "[...]" in the standard's form: lower-case hex pieces, the longest run of two or
// more zero pieces written "::".
std::optional<std::string> parse_ipv6(std::string_view inside) {
  if (inside.find('%') != std::string_view::npos) return std::nullopt;  // no zone identifiers
  auto address = adopt(g_inet_address_new_from_string(std::string(inside).c_str()));
  if (!address || g_inet_address_get_family(address.get()) != G_SOCKET_FAMILY_IPV6) return std::nullopt;
  const guint8* bytes = g_inet_address_to_bytes(address.get());
  std::array<unsigned, 8> pieces{};
  for (size_t i = 0; i < 8; ++i) pieces[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  // best_len starts at 1, so only runs of two or more zero pieces are compressed, and a later run
  // of equal length does not replace an earlier one.
  size_t best = 8, best_len = 1;
  for (size_t i = 0; i < 8;) {
    size_t j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (size_t i = 0; i < 8; ++i) {
    // For 2001:db8:0:0:1:0:0:1 the run at piece 2 wins, giving "[2001:db8::1:0:0:1]". The ':'
    // written after the preceding piece supplies the first colon, so only a run at the start
    // writes both.
    if (i == best) {
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    char piece[8];
    std::snprintf(piece, sizeof piece, "%x", pieces[i]);
    out += piece;
    if (i < 7) out += ':';
  }
  return out + "]";
}

}  // namespace

std::optional<std::string> parse_special_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  const std::string decoded = percent_decode(input);
  if (!g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr)) return std::nullopt;
  GCharPtr ascii(g_hostname_to_ascii(decoded.c_str()));
  // g_hostname_to_ascii gives the ASCII form of non-ASCII names; a failed conversion or an empty
  // result makes the host invalid.
  if (!ascii || !*ascii.get()) return std::nullopt;
  const std::string host = ascii.get();
  for (unsigned char c : host)
    if (is_forbidden_domain_char(c)) return std::nullopt;
  return ends_in_number(host) ? parse_ipv4(host) : host;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  std::string host;
  for (unsigned char c : input) {
    if (is_forbidden_host_char(c)) return std::nullopt;
    if (c < 0x20 || c >= 0x7F) {
      char escaped[4];
      // Controls and bytes from 0x7F up become "%XX" in upper-case hex, one escape per byte, so a
      // UTF-8 character gives several.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      host += escaped;
    } else {
      host += static_cast<char>(c);
    }
  }
  return host;
}

}  // namespace fw
