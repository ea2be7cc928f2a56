// The application: builder, event loop, and what windows share (web context,
// page bridge, facilities).
#pragma once

#include "framework/app_context.h"
#include "framework/bridge.h"
#include "framework/drag_out_files.h"
#include "framework/dropped_file_links.h"
#include "framework/error.h"
#include "framework/gobject_ptr.h"
#include "framework/link_opener.h"
#include "framework/private_scheme.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace fw {

class App;
using SetupHook = std::function<Status(App&)>;

class AppBuilder {
 public:
  AppBuilder();  // draws the bridge key

  AppBuilder& link_opener();                 // registers the link-opener facility
  AppBuilder& on_command(CommandHandler handler);
  AppBuilder& setup(SetupHook hook);          // runs once when the event loop has started
  AppBuilder& dark_theme();                  // GTK's own menus and dialogs in the theme's dark variant
  // What GTK and the engine draw themselves (menus, dialogs) in `language` ("de"), not
  // the desktop's; programs the application starts keep the desktop's.
  AppBuilder& ui_language(std::string language);

  // On the main thread: opens the display, prepares the web context and serving.
  Expected<std::shared_ptr<App>> build(AppContext context);

 private:
  std::string key_;
  bool link_opener_ = false;
  bool dark_theme_ = false;
  std::string ui_language_;  // empty: the desktop's
  CommandHandler handler_;
  SetupHook setup_;
};

class App {
 public:
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop on the calling thread; the process ends when the last window
  // has closed (code 0) or through the fault path.
  [[noreturn]] void run();

  const AppContext& context() const { return context_; }
  LinkOpener& link_opener() { return opener_; }

  // For windows: the shared web context, the bridge, and window bookkeeping.
  WebKitWebContext* web_context() const { return web_context_.get(); }
  const BridgeConfig& bridge() const { return bridge_; }
  const std::vector<std::string>& page_scripts() const { return page_scripts_; }
  void add_window(const std::string& label, WebKitWebView* view);
  void remove_window(const std::string& label);
  WebKitWebView* web_view(const std::string& label) const;
  DroppedFileLinks& dropped_file_links() { return *dropped_; }

 private:
  friend class AppBuilder;
  App(AppContext context, std::string key, bool link_opener, CommandHandler handler, SetupHook setup);

  AppContext context_;
  DesktopLinkOpener opener_;
  FacilityCommands facilities_;
  BridgeConfig bridge_;
  std::vector<std::string> page_scripts_;  // bridge first, then facility scripts
  SetupHook setup_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::optional<DragOutFiles> drag_out_;
  std::optional<DroppedFileLinks> dropped_;
  PrivateServing serving_;
  std::map<std::string, WebKitWebView*> windows_;
};

}  // namespace fw
