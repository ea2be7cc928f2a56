#include "framework/worker_thread.h"

#include "framework/gobject_ptr.h"

#include <gio/gio.h>

namespace fw {

namespace {

struct Job {
  std::function<void()> work, then;
};

}  // namespace

void run_on_worker(std::function<void()> work, std::function<void()> then) {
  auto* job = new Job{std::move(work), std::move(then)};
  auto task = adopt(g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    // Both are let go here, on the main thread, whichever thread lets the task go last:
    // what they hold may belong to the main thread.
    Job done = std::move(*static_cast<Job*>(g_task_get_task_data(G_TASK(result))));
    done.then();
  }, nullptr));
  g_task_set_task_data(task.get(), job, [](gpointer j) { delete static_cast<Job*>(j); });
  g_task_run_in_thread(task.get(), [](GTask* t, gpointer, gpointer j, GCancellable*) {
    static_cast<Job*>(j)->work();
    g_task_return_boolean(t, TRUE);
  });
}

}  // namespace fw
