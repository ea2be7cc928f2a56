// Collects a response body up to the relay's limit, decoding gzip on the way, and
// writes it in Base64 while it arrives: bodies reach 64 MiB, and a copy of that size
// costs more than the encoding.
#pragma once

#include "relay/base64_writer.h"
#include "relay/gunzip.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

class BodySink {
 public:
  enum class Step { More, Full, Failed };

  // `expected`: the announced length of a plain body, for which room is made at once;
  // `head`: text that goes before the body's Base64.
  BodySink(bool gzip, std::size_t limit, std::size_t expected = 0, std::string_view head = {});

  // Full: the limit is reached and the rest is not wanted. Failed: see error().
  Step add(std::string_view chunk);

  // The read error once the body ended (a gzip member cut short), if any.
  std::optional<std::string> finish() const;

  const std::string& error() const { return error_; }

  // The head, then the body in padded standard Base64. Throws what the encoding threw.
  std::string take();

 private:
  // Counts body bytes toward the limit and hands them to the encoding.
  void keep(std::string_view bytes);

  std::optional<Gunzip> gunzip_;
  std::size_t limit_;
  std::size_t taken_ = 0;  // body bytes so far
  std::string inflated_;   // what one chunk decoded to
  Base64Writer base64_;
  std::string error_;
};

}  // namespace relay
