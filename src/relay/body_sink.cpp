#include "relay/body_sink.h"

#include "relay/base64.h"

#include <algorithm>

namespace relay {
namespace {

// Room for the record's status and headers, which go before the body (to_json_text).
constexpr std::size_t kRecordRoom = 64 * 1024;

}  // namespace

BodySink::BodySink(bool gzip, std::size_t limit, std::size_t expected) : limit_(limit) {
  if (gzip) gunzip_.emplace();
  // Growing by doubling would copy a big body again and again.
  else if (expected > 0) base64_.reserve(base64_size(std::min(expected, limit)) + kRecordRoom);
}

BodySink::Step BodySink::add(std::string_view chunk) {
  if (!gunzip_) {
    const std::size_t take = std::min(chunk.size(), limit_ - taken_);
    encode(chunk.substr(0, take));
    return take < chunk.size() ? Step::Full : Step::More;
  }
  inflated_.clear();
  if (auto failure = gunzip_->feed(chunk, inflated_, limit_ - taken_)) {
    error_ = std::move(*failure);
    return Step::Failed;
  }
  encode(inflated_);
  return gunzip_->cut() ? Step::Full : Step::More;
}

// Base64 goes by groups of three bytes; a group split between chunks waits in carry_.
void BodySink::encode(std::string_view bytes) {
  taken_ += bytes.size();
  if (!carry_.empty()) {
    const std::size_t fill = std::min(3 - carry_.size(), bytes.size());
    carry_.append(bytes.substr(0, fill));
    bytes.remove_prefix(fill);
    if (carry_.size() < 3) return;
    append_base64(base64_, carry_);
    carry_.clear();
  }
  const std::size_t whole = bytes.size() / 3 * 3;
  append_base64(base64_, bytes.substr(0, whole));
  carry_.assign(bytes.substr(whole));
}

std::optional<std::string> BodySink::finish() const {
  return gunzip_ ? gunzip_->finish() : std::nullopt;
}

std::string BodySink::take() {
  append_base64(base64_, carry_);
  carry_.clear();
  return std::move(base64_);
}

}  // namespace relay
