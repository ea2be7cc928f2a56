// A responder that records the answer and lets a test wait for it.
#pragma once

#include "framework/call.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// Both resolve_json and reject count as an answer. If parsing throws, answers stays unchanged and
// no waiter is woken.
struct FakeResponder : fw::Responder {
  std::mutex m;
  std::condition_variable cv;
  std::optional<nlohmann::json> value;
  std::optional<std::string> error;
  int answers = 0;

  void resolve_json(std::string text) override { settle([&] { value = nlohmann::json::parse(text); }); }
  void reject(std::string e) override { settle([&] { error = std::move(e); }); }

  // Returns true once any answer has arrived, even one that came before the call. Returns false
  // after limit, which defaults to ten seconds.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, limit, [&] { return answers > 0; });
  }

 private:
  template <class F>
  void settle(F f) {
    {
      std::lock_guard lock(m);
      f();
      ++answers;
    }
    cv.notify_all();
  }
};
