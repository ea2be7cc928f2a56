#include "framework/app.h"

#include "framework/data_folder.h"
#include "framework/desktop_environment.h"
#include "framework/downloads.h"
#include "framework/drag_out_hand_over.h"
#include "framework/fault.h"
#include "framework/gobject_ptr.h"
#include "framework/private_scheme.h"
#include "framework/render_policy.h"
#include "framework/ui_language.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>

namespace fw {

AppBuilder::AppBuilder() : key_(random_bridge_key()) {}

AppBuilder& AppBuilder::link_opener() {
  link_opener_ = true;
  return *this;
}

AppBuilder& AppBuilder::on_command(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::dark_theme() {
  dark_theme_ = true;
  return *this;
}

AppBuilder& AppBuilder::ui_language(std::string language) {
  ui_language_ = std::move(language);
  return *this;
}

Expected<std::shared_ptr<App>> AppBuilder::build(AppContext context) {
  // Both before GTK's threads and the engine start.
  switch_engine_to_software();
  if (!ui_language_.empty()) use_ui_language(ui_language_, desktop_environment());
  if (!gtk_init_check(nullptr, nullptr)) return Error{"display: GTK could not open the display"};
  if (dark_theme_) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  auto data = app_data_folder(context.identity.identifier);
  if (!data.ok()) return data.error();
  auto cache = app_cache_folder(context.identity.identifier);
  if (!cache.ok()) return cache.error();
  std::shared_ptr<App> app(new App(std::move(context), key_, link_opener_, std::move(handler_), std::move(setup_)));
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.value().c_str(),
                                                       "base-cache-directory", cache.value().c_str(), nullptr));
  app->web_context_ = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  app->drag_out_.emplace(data.value() + "/drag-out");
  // Links live only as long as their instance: the session's runtime folder suits them.
  const std::string& id = app->context_.identity.identifier;
  app->dropped_.emplace(user_runtime_folder(), g_get_tmp_dir(), id);
  app->serving_ = PrivateServing{app->context_.origin, &app->context_.files, app->bridge_.key, &*app->drag_out_};
  serve_private_origin(app->web_context_.get(), app->serving_);
  save_downloads_in_user_folder(app->web_context_.get());
  if (app->context_.default_icon) {
    const Icon& icon = *app->context_.default_icon;
    auto pixbuf = adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                 icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_default_icon(pixbuf.get());
  }
  return app;
}

App::App(AppContext context, std::string key, bool link_opener, CommandHandler handler, SetupHook setup)
    : context_(std::move(context)), setup_(std::move(setup)) {
  if (link_opener) add_link_opener_commands(facilities_, opener_);
  bridge_ = BridgeConfig{std::move(key), context_.origin.text(), &context_.permissions, &facilities_,
                         std::move(handler)};
  page_scripts_.push_back(bridge_script(bridge_.key));
  if (link_opener) page_scripts_.emplace_back(link_opener_script());
}

void App::run() {
  // The setup hook is the loop's first event, before anything else is handled.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<App*>(self);
        if (auto error = app->setup_(*app)) fault("the setup hook failed: " + error->debug);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  // Asked to end (a logout, Ctrl+C): leave the loop as when the window closes, so that
  // what the program leaves behind is cleared all the same.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, [](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_CONTINUE;
    }, nullptr);
  gtk_main();
  // Drag-out files that never left the window go with the program; dragged ones stay.
  drag_out_.reset();
  dropped_.reset();
  // Work still running on other threads (a relay exchange, say) ends with the process.
  std::fflush(nullptr);
  ::_exit(0);
}

void App::add_window(const std::string& label, WebKitWebView* view) {
  windows_[label] = view;
  mark_handed_drag_out_files(view, *drag_out_);
}

void App::remove_window(const std::string& label) {
  windows_.erase(label);
  if (windows_.empty()) gtk_main_quit();
}

WebKitWebView* App::web_view(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace fw
