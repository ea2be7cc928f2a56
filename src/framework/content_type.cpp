/*
 * Chooses a served file's content type. It first compares the content's leading bytes with known
 * signatures, then looks up the file's extension, and otherwise returns application/octet-stream.
 * sniff returns the first table entry that matches. by_extension compares the text from the last
 * dot of the last path segment exactly, so the case of letters matters.
 */
#include "framework/content_type.h"

#include <array>
#include <utility>

namespace fw {

namespace {

using namespace std::string_view_literals;

std::string_view sniff(std::string_view c) {
  struct Signature {
    size_t offset;
    std::string_view bytes;
    std::string_view type;
  };
  static constexpr std::array<Signature, 13> kSignatures{{
      {0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
      {0, "\xff\xd8\xff"sv, "image/jpeg"},
      {0, "GIF87a"sv, "image/gif"},
      {0, "GIF89a"sv, "image/gif"},
      {0, "wOFF"sv, "font/woff"},
      {0, "wOF2"sv, "font/woff2"},
      {0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
      {0, "%PDF-"sv, "application/pdf"},
      {0, "OTTO"sv, "font/otf"},
      {0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
      {0, "ID3"sv, "audio/mpeg"},
      {8, "WEBP"sv, "image/webp"},
      {8, "WAVE"sv, "audio/wav"},
  }};
  for (const auto& s : kSignatures) {
    // Content that ends before the signature's last byte is skipped, so empty content matches no
    // entry.
    if (c.size() < s.offset + s.bytes.size()) continue;
    // The two entries at offset 8 count only when the content begins with "RIFF".
    if (s.offset == 8 && c.substr(0, 4) != "RIFF") continue;
    if (c.substr(s.offset, s.bytes.size()) == s.bytes) return s.type;
  }
  return {};
}

std::string_view by_extension(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".webp", "image/webp"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // "dir.v2/file" has its dot before the last slash and so has no extension. "a.PNG" yields
  // ".PNG", which is not in the table.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  const auto ext = path.substr(dot);
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return {};
}

}  // namespace

std::string_view content_type_of(std::string_view path, std::string_view content) {
  // Content wins over the name: a ".txt" file whose bytes begin with the PNG signature is served
  // as image/png.
  if (auto t = sniff(content); !t.empty()) return t;
  if (auto t = by_extension(path); !t.empty()) return t;
  return "application/octet-stream";
}

}  // namespace fw
