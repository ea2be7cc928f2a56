#include "framework/task_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace fw {

namespace {

using namespace std::chrono_literals;

// A queue served by detached threads. With `grow`, a job that finds no idle thread
// gets a new one, and threads idle for kIdleLimit end.
class Workers {
 public:
  Workers(unsigned fixed, bool grow) : grow_(grow) {
    for (unsigned i = 0; i < fixed; ++i) start_thread();
  }

  void push(TaskPool::Task task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    if (grow_ && idle_ < queue_.size()) start_thread();
    lock.unlock();
    ready_.notify_one();
  }

 private:
  static constexpr auto kIdleLimit = 10s;

  void start_thread() {
    std::thread([this] { run(); }).detach();
  }

  void run() {
    std::unique_lock lock(mutex_);
    const auto has_work = [&] { return !queue_.empty(); };
    for (;;) {
      ++idle_;
      bool woke = true;
      if (grow_) woke = ready_.wait_for(lock, kIdleLimit, has_work);
      else ready_.wait(lock, has_work);
      --idle_;
      if (!woke) return;
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run_one(std::move(task));
      lock.lock();
    }
  }

  // A task that throws has failed; whatever it held (a responder, say) answers as it
  // is released, outside the queue's lock.
  static void run_one(TaskPool::Task task) {
    try {
      task();
    } catch (...) {
    }
  }

  const bool grow_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TaskPool::Task> queue_;
  size_t idle_ = 0;
};

class ThreadPool final : public TaskPool {
 public:
  ThreadPool() : async_(std::max(1u, std::thread::hardware_concurrency()), false), blocking_(0, true) {}

  void spawn(Task task) override { async_.push(std::move(task)); }
  void spawn_blocking(Task job) override { blocking_.push(std::move(job)); }

 private:
  Workers async_;
  Workers blocking_;
};

}  // namespace

TaskPool& TaskPool::shared() {
  // Never destroyed: detached workers may still run while the process exits.
  static ThreadPool* pool = new ThreadPool;
  return *pool;
}

}  // namespace fw
