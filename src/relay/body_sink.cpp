#include "relay/body_sink.h"

#include <algorithm>

namespace relay {

BodySink::BodySink(bool gzip, std::size_t limit) : limit_(limit) {
  if (gzip) gunzip_.emplace();
}

BodySink::Step BodySink::add(std::string_view chunk) {
  if (!gunzip_) {
    const std::size_t take = std::min(chunk.size(), limit_ - body_.size());
    body_.append(chunk.data(), take);
    return take < chunk.size() ? Step::Full : Step::More;
  }
  if (auto failure = gunzip_->feed(chunk, body_, limit_)) {
    error_ = std::move(*failure);
    return Step::Failed;
  }
  return gunzip_->cut() ? Step::Full : Step::More;
}

std::optional<std::string> BodySink::finish() const {
  return gunzip_ ? gunzip_->finish() : std::nullopt;
}

}  // namespace relay
