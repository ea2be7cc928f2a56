#include "relay/base64_writer.h"

#include "relay/base64.h"

#include <algorithm>

namespace relay {
namespace {

// A multiple of three, so that no group of three bytes spans two blocks; small enough
// that the blocks in flight stay in the processor's cache.
constexpr std::size_t kBlock = 3 * 64 * 1024;
constexpr std::size_t kMaxQueued = 8;

}  // namespace

Base64Writer::Base64Writer(std::size_t room, std::string_view head) {
  text_.reserve(room);
  text_.append(head);
  block_.reserve(kBlock);
}

void Base64Writer::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kBlock - block_.size());
    block_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (block_.size() == kBlock) hand_over();
  }
}

void Base64Writer::hand_over() {
  std::unique_lock lock(mutex_);
  // The receive waits while the encoding is behind, rather than piling up blocks.
  changed_.wait(lock, [&] { return queued_.size() < kMaxQueued || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  queued_.push_back(std::move(block_));
  block_.clear();
  if (!spare_.empty()) {
    block_ = std::move(spare_.back());
    spare_.pop_back();
  }
  block_.reserve(kBlock);
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { encode_blocks(stop); });
  changed_.notify_all();
}

void Base64Writer::encode_blocks(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (changed_.wait(lock, stop, [&] { return !queued_.empty() || closed_; }) && !queued_.empty()) {
    std::string block = std::move(queued_.front());
    queued_.pop_front();
    lock.unlock();
    try {
      append_base64(text_, block);
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      changed_.notify_all();
      return;
    }
    lock.lock();
    block.clear();
    spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}

std::string Base64Writer::finish() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  append_base64(text_, block_);
  block_.clear();
  return std::move(text_);
}

}  // namespace relay
