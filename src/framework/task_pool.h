// The task pool: async workers (one per logical processor, made on first use) and
// blocking workers made on demand for work that waits on the network.
#pragma once

#include <functional>

namespace fw {

class TaskPool {
 public:
  using Task = std::function<void()>;

  // The process-wide pool, created on first use.
  static TaskPool& shared();

  // Runs `task` on an async worker; nobody waits for it.
  virtual void spawn(Task task) = 0;
  // Runs `job` on a blocking worker, a new one when none is idle.
  virtual void spawn_blocking(Task job) = 0;

 protected:
  ~TaskPool() = default;
};

}  // namespace fw
