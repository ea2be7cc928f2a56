// A test's helper program, run with its output read line by line.
#pragma once

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Owns one spawned process and the read end of its standard output; it cannot be copied, since the
// destructor kills, reaps and closes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<const gchar*> a, e;
    for (auto& s : argv) a.push_back(s.c_str());
    for (auto& s : env) e.push_back(s.c_str());
    a.push_back(nullptr);
    e.push_back(nullptr);
    // Only stdout is piped. DO_NOT_REAP_CHILD leaves the exit status to waitpid in wait() and in
    // the destructor. When spawning fails, started_ stays false, and both line() and wait() give
    // nothing.
    started_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(a.data()), const_cast<gchar**>(e.data()),
                                        G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr, &out_, nullptr,
                                        nullptr);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    // A process not yet seen to end is killed and reaped, so no stray child outlives the test.
    if (started_ && !exit_code_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (started_) ::close(out_);
  }

  bool started() const { return started_; }
  GPid pid() const { return pid_; }

  // The next line of its output, or nothing when none came within `seconds`.
  std::optional<std::string> line(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // Whole lines already buffered are returned first, without polling; the newline itself is
      // dropped.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (!started_ || left.count() <= 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      // A timed-out or interrupted poll loops back, and the deadline check above then ends the
      // wait.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      // End of file or a read error gives nothing, so a last line without a newline is never
      // returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Its exit code, waiting up to `seconds`; nothing when it did not end in time.
  std::optional<int> wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (started_ && !exit_code_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      // A process ended by a signal counts as -1; until it ends, the status is checked every 20
      // ms.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      else g_usleep(20 * 1000);
    }
    return exit_code_;
  }

 private:
  bool started_ = false;
  GPid pid_ = 0;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> exit_code_;
};
