#include "relay/body_sink.h"

#include "relay/base64.h"

#include <algorithm>

namespace relay {
namespace {

// The characters that end the record after the body (to_json_text).
constexpr std::size_t kRecordEnd = 2;

// Growing by doubling, or by the record's end, would copy a big body's text again.
std::size_t text_room(bool gzip, std::size_t limit, std::size_t expected, std::size_t head) {
  return gzip || expected == 0 ? 0 : head + base64_size(std::min(expected, limit)) + kRecordEnd;
}

}  // namespace

BodySink::BodySink(bool gzip, std::size_t limit, std::size_t expected, std::string_view head)
    : limit_(limit), base64_(text_room(gzip, limit, expected, head.size()), head) {
  if (gzip) gunzip_.emplace();
}

BodySink::Step BodySink::add(std::string_view chunk) {
  if (!gunzip_) {
    const std::size_t take = std::min(chunk.size(), limit_ - taken_);
    keep(chunk.substr(0, take));
    return take < chunk.size() ? Step::Full : Step::More;
  }
  inflated_.clear();
  if (auto failure = gunzip_->feed(chunk, inflated_, limit_ - taken_)) {
    error_ = std::move(*failure);
    return Step::Failed;
  }
  keep(inflated_);
  return gunzip_->cut() ? Step::Full : Step::More;
}

void BodySink::keep(std::string_view bytes) {
  taken_ += bytes.size();
  base64_.write(bytes);
}

std::optional<std::string> BodySink::finish() const {
  return gunzip_ ? gunzip_->finish() : std::nullopt;
}

std::string BodySink::take() { return base64_.finish(); }

}  // namespace relay
