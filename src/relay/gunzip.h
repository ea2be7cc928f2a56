// Streaming gzip decoder over zlib, bounded by the caller's limit.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

class Gunzip {
 public:
  Gunzip();
  Gunzip(const Gunzip&) = delete;
  Gunzip& operator=(const Gunzip&) = delete;
  ~Gunzip();

  // Decodes `in` and appends to `out`, at most `limit` bytes; concatenated gzip members
  // follow each other. Answers the error text of corrupt data, whatever the pieces.
  std::optional<std::string> feed(std::string_view in, std::string& out, std::size_t limit);

  // The decoded body is longer than the limit: the rest is not wanted.
  bool cut() const { return cut_; }

  // The error text when the input stopped inside a gzip member that was not cut.
  std::optional<std::string> finish() const;

 private:
  std::optional<std::string> error(const char* fallback) const;

  z_stream stream_{};
  bool ready_ = false;     // inflateInit2 succeeded
  bool inside_ = false;    // a member has begun and not ended
  bool cut_ = false;       // a decoded byte lay past the limit
};

}  // namespace relay
