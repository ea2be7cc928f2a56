// A one-shot GLib timeout owned by an object: it never fires after its owner has gone.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace fw {

class Timeout {
 public:
  Timeout() = default;
  Timeout(const Timeout&) = delete;
  Timeout& operator=(const Timeout&) = delete;
  ~Timeout() { cancel(); }

  bool pending() const { return id_ != 0; }

  void cancel() {
    if (id_) g_source_remove(id_);
    id_ = 0;
  }

  // Runs `fire` once after `millis` on the main loop, in place of any earlier start.
  void start(guint millis, std::function<void()> fire) {
    cancel();
    fire_ = std::move(fire);
    id_ = g_timeout_add(millis, [](gpointer self_ptr) -> gboolean {
      auto* self = static_cast<Timeout*>(self_ptr);
      self->id_ = 0;
      std::function<void()> fire = std::move(self->fire_);
      fire();
      return G_SOURCE_REMOVE;
    }, this);
  }

 private:
  guint id_ = 0;
  std::function<void()> fire_;
};

}  // namespace fw
