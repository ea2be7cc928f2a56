// Collects a response body up to the relay's limit, decoding gzip on the way.
#pragma once

#include "relay/gunzip.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

class BodySink {
 public:
  enum class Step { More, Full, Failed };

  BodySink(bool gzip, std::size_t limit);

  // Full: the body is longer than the limit, cut there; the rest is not wanted.
  // Failed: see error().
  Step add(std::string_view chunk);

  // The read error once the body ended (a gzip member cut short), if any.
  std::optional<std::string> finish() const;

  const std::string& error() const { return error_; }
  std::string take() { return std::move(body_); }

 private:
  std::optional<Gunzip> gunzip_;
  std::size_t limit_;
  std::string body_;
  std::string error_;
};

}  // namespace relay
