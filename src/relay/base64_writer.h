// Base64 of a body written on a thread of its own while the body arrives: the encoding
// and the first touch of up to 89 MB of fresh memory then run beside the TLS receive
// instead of between its reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace relay {

class Base64Writer {
 public:
  // `room`: characters of text made room for at once; `head`: text that goes before the
  // Base64.
  explicit Base64Writer(std::size_t room, std::string_view head = {});
  Base64Writer(const Base64Writer&) = delete;
  Base64Writer& operator=(const Base64Writer&) = delete;

  // Hands on the body's next bytes. Throws what the encoding thread threw.
  void write(std::string_view bytes);

  // Waits for the encoding thread and answers the whole text: the head, then the padded
  // Base64.
  std::string finish();

 private:
  void hand_over();
  void encode_blocks(std::stop_token stop);

  std::string block_;  // filled here; small bodies never leave it
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::string> queued_;  // full blocks for the encoding thread
  std::vector<std::string> spare_;  // encoded blocks, filled again
  bool closed_ = false;             // no more blocks come
  std::exception_ptr failure_;      // thrown on the encoding thread
  std::string text_;                // the encoding thread's until it ends
  std::jthread thread_;             // last: ends before the members it uses
};

}  // namespace relay
