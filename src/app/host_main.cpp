/*
 * Starts the host. It assembles the builder with the link opener, the dark theme, German UI, the
 * command chain and the setup hook, then builds the context on a separate thread with an 8 MiB
 * stack and joins it. Only then is the app built and run; a failed thread start or build ends in
 * fw::fault.
 */
#include "app/host_main.h"

#include "app/app_context.h"
#include "app/builtin.h"
#include "app/dispatcher.h"
#include "app/main_window.h"
#include "framework/fault.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace app {

namespace {

fw::AppBuilder assemble(const relay::ClientConfig& relay_config, fw::SetupHook setup, fw::CommandHandler more) {
  fw::AppBuilder builder;
  builder.link_opener()
      .dark_theme()       // the studio is dark only
      .ui_language("de")  // and German only
      .on_command([&relay_config, more = std::move(more)](fw::Call&& call) {
        // The dispatcher moves from the call only when it takes it.
        return dispatch_command(std::move(call), relay_config) || (more && more(std::move(call)));
      })
      .setup(std::move(setup));
  return builder;
}

fw::AppContext build_context_on_thread() {
  struct Job {
    fw::FileTable files;
    fw::AppContext context;
  } job{builtin_files, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        pthread_setname_np(pthread_self(), "fw-context");
        auto* j = static_cast<Job*>(data);
        j->context = build_app_context(j->files);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0)
    fw::fault(std::string("failed to spawn the context thread with an 8 MiB stack: ") + std::strerror(rc));
  // The join must come before the move, so the context is complete when it is read.
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace

void run_host(const relay::ClientConfig& relay_config, fw::SetupHook setup, fw::CommandHandler more) {
  auto builder = assemble(relay_config, std::move(setup), std::move(more));
  auto app = builder.build(build_context_on_thread());
  if (!app.ok()) fw::fault("Kestrin App konnte nicht gestartet werden: " + app.error().debug);
  app.value()->run();
}

void host_main() {
  // The config is static so that the reference held by the command chain stays valid for the whole
  // run.
  static const relay::ClientConfig relay_config = relay::default_config();
  run_host(relay_config, [](fw::App& app) { return setup_main_window(app); });
}

}  // namespace app
