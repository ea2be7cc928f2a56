/*
 * Answers a request path from the built-in file table: one trailing slash is trimmed, the rest is
 * percent-decoded and its leading slash dropped, and the result is looked up with fallbacks that
 * end at the start page. The found entry's brotli stream is inflated whole into memory and typed
 * from its path and content. A missing start page or a stream that does not inflate gives a 500
 * with a plain text reason.
 */
#include "framework/file_server.h"

#include "framework/content_type.h"

#include <brotli/decode.h>

#include <optional>
#include <string>

namespace fw {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Inflates through a 64 KiB buffer, looping only while the decoder asks for more output; input
// that ends too early or is corrupt stops the loop with another result, and only a full success
// returns text.
std::optional<std::string> decompress(const FileEntry& entry) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  size_t avail_in = entry.size;
  auto next_in = reinterpret_cast<const uint8_t*>(entry.data);
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buffer[65536];
    size_t avail_out = sizeof buffer;
    uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - avail_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

// The entry for a request path: as it is, then with ".html", then with
// "/index.html", then the start page.
const FileEntry* look_up(const FileTable& files, const std::string& key) {
  // For "/docs" the tries are "/docs", "/docs.html", "/docs/index.html", then "/index.html".
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"})
    if (auto* e = files.find(candidate)) return e;
  return files.find("/index.html");
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must lie inside the text, so a trailing "%4" stays literal; "a%2Fb" becomes
    // "a/b".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

FileResponse serve_builtin(const FileTable& files, std::string_view path) {
  // Only one slash is trimmed, before decoding: "/docs/" looks up "/docs", and "/" ends up empty
  // and so becomes "index.html".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  const FileEntry* entry = look_up(files, "/" + decoded);
  // Every lookup ends at "/index.html", so a null entry means the table has no start page.
  if (!entry) return {500, "text/plain", "built-in file not found: index.html"};
  auto content = decompress(*entry);
  if (!content) return {500, "text/plain", "built-in file is damaged: " + std::string(entry->path)};
  std::string type(content_type_of(entry->path, *content));
  return {200, std::move(type), std::move(*content)};
}

}  // namespace fw
