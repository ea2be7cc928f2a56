// A session bus of the test's own, at <runtime dir>/bus where GIO looks for the user's
// bus, on which a stand-in file manager answers the desktop's file manager interface
// and records the items it was asked to show.
#pragma once

#include <gio/gio.h>
#include <glib.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeFileManager {
 public:
  // The constructor starts dbus-daemon on the socket, waits for the socket to appear, then serves
  // on a thread of its own. If the spawn fails it returns with no thread, and running() reports
  // false.
  explicit FakeFileManager(const std::filesystem::path& runtime_dir) : socket_(runtime_dir / "bus") {
    const std::string address = "--address=unix:path=" + socket_.string();
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", address.c_str(), nullptr};
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &daemon_,
                       nullptr))
      return;
    // Polls up to 250 times at 20 ms, about five seconds. If the socket never appears, serve fails
    // to connect and owned_ stays false.
    for (int i = 0; i < 250 && !std::filesystem::exists(socket_); ++i) g_usleep(20 * 1000);
    std::promise<bool> owned;
    auto answer = owned.get_future();
    // The thread makes context_ its default so the connection's calls dispatch on loop_. Capturing
    // owned by reference holds because the constructor waits on answer before it returns.
    thread_ = std::thread([this, &owned] {
      g_main_context_push_thread_default(context_.get());
      owned.set_value(serve());
      g_main_loop_run(loop_.get());
      // The connection is dropped on the serving thread while context_ is still that thread's
      // default.
      bus_.reset();
      g_main_context_pop_thread_default(context_.get());
    });
    owned_ = answer.get();  // the name is the stand-in's before the test goes on
  }

  ~FakeFileManager() {
    if (thread_.joinable()) {
      // The quit runs on the serving thread's context. That makes g_main_loop_run return so the
      // join can finish.
      g_main_context_invoke(context_.get(), [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      }, loop_.get());
      thread_.join();
    }
    // The daemon is stopped and reaped only after the serving thread has ended. The socket file is
    // then removed.
    if (daemon_) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
    std::filesystem::remove(socket_);
  }

  // Whether the stand-in owns the file manager's name on its bus.
  bool running() const { return owned_; }

  // Returns a copy taken under the lock, because on_call appends from the serving thread.
  std::vector<std::string> shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  // Only ShowItems is registered, so every call is treated as one. The call's URIs are appended in
  // order, and the reply carries no value.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                      GDBusMethodInvocation* call, gpointer self) {
    auto* fm = static_cast<FakeFileManager*>(self);
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(params, "(as&s)", &uris, &startup);
    {
      std::lock_guard<std::mutex> lock(fm->mutex_);
      for (const gchar* uri = nullptr; g_variant_iter_next(uris, "&s", &uri);) fm->shown_.emplace_back(uri);
    }
    g_variant_iter_free(uris);
    g_dbus_method_invocation_return_value(call, nullptr);
  }

  // Connects to the daemon as a message-bus client, registers the object with the interface parsed
  // from the XML, and asks for the file manager's name. Returns true only when the reply is 1.
  bool serve() {
    const std::string address = "unix:path=" + socket_.string();
    bus_.reset(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (!bus_) return false;
    std::unique_ptr<GDBusNodeInfo, void (*)(GDBusNodeInfo*)> node(
        g_dbus_node_info_new_for_xml("<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
                                     "<arg type='as' name='uris' direction='in'/>"
                                     "<arg type='s' name='startup' direction='in'/>"
                                     "</method></interface></node>",
                                     nullptr),
        g_dbus_node_info_unref);
    // Static, so the table outlives the registration. this goes along as user data so that on_call
    // finds the instance.
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_.get(), "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    std::unique_ptr<GVariant, void (*)(GVariant*)> reply(
        g_dbus_connection_call_sync(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr),
        g_variant_unref);
    guint32 result = 0;
    if (reply) g_variant_get(reply.get(), "(u)", &result);
    return result == 1;  // the primary owner
  }

  std::filesystem::path socket_;
  GPid daemon_ = 0;
  // context_ is declared before loop_, so it is created first and can be handed to loop_. Members
  // are destroyed in reverse order.
  std::unique_ptr<GMainContext, void (*)(GMainContext*)> context_{g_main_context_new(), g_main_context_unref};
  std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> loop_{g_main_loop_new(context_.get(), FALSE), g_main_loop_unref};
  std::unique_ptr<GDBusConnection, void (*)(gpointer)> bus_{nullptr, g_object_unref};
  std::thread thread_;
  bool owned_ = false;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};
