/*
 * Opens addresses and local files with the desktop's default handlers through GIO, and reveals a
 * file through the file manager's ShowItems call on the session bus, falling back to opening its
 * folder. The link_open_url command passes a page's text argument to a LinkOpener, and the page
 * script routes qualifying anchor clicks to that command. Results come back as Status, nullopt
 * meaning success.
 */
#include "framework/link_opener.h"

#include "framework/desktop_environment.h"
#include "framework/gobject_ptr.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace fw {

namespace {

Status launch_default(const std::string& uri) {
  // The program paints and speaks as it would if started from the desktop, not as this
  // window does.
  auto launch = adopt(g_app_launch_context_new());
  desktop_environment().restore(launch.get());
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), launch.get(), &raw)) return std::nullopt;
  GErrorPtr error(raw);
  // GIO may fail without an error set; the message then names the uri.
  return Error{error ? error->message : "no handler for " + uri};
}

Expected<std::string> file_uri(const std::string& path) {
  GError* raw = nullptr;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
  GErrorPtr error(raw);
  // Relative paths fail here, e.g. "docs/a.txt".
  if (!uri) return Error{error ? error->message : "not an absolute path: " + path};
  return std::string(uri.get());
}

Status open_local(const std::string& path) {
  auto uri = file_uri(path);
  return uri.ok() ? launch_default(uri.value()) : uri.error();
}

Status open_folder_of(const std::string& path) {
  // "/home/u/a.txt" opens "/home/u"; a bare "a.txt" gives ".", which file_uri then refuses as not
  // absolute.
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  return open_local(folder.get());
}

}  // namespace

Status DesktopLinkOpener::open(std::string_view address) { return launch_default(std::string(address)); }

Status DesktopLinkOpener::open_path(const std::string& path) { return open_local(path); }

namespace {

// A ShowItems call on its way; the folder opens instead when no file manager answers.
struct Reveal {
  std::string path;
  LinkOpener::Done done;
};

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
  GErrorPtr error(raw);
  // Any reply counts as shown; any error, such as no file manager on the bus or the call timing
  // out, opens the folder instead.
  reveal->done(reply ? std::nullopt : open_folder_of(reveal->path));
}

}  // namespace

void DesktopLinkOpener::reveal_item(const std::string& path, Done done) {
  auto uri = file_uri(path);
  // Early failures call done before returning; otherwise done runs later from on_shown.
  if (!uri.ok()) return done(uri.error());
  GError* raw = nullptr;
  auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr no_bus(raw);
  if (!bus) return done(open_folder_of(path));
  // g_variant_new copies these strings, so items only needs to outlive that call.
  const char* items[] = {uri.value().c_str(), nullptr};
  // Asked without waiting, within the bus's own time limit, as a file manager that the
  // call starts may take seconds.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_shown, new Reveal{path, std::move(done)});
}

void add_link_opener_commands(FacilityCommands& commands, LinkOpener& opener) {
  commands.emplace(kOpenUrlCommand, [&opener](Call&& call) {
    auto url = call.args.find("url");
    // A missing or non-text url is rejected before the opener is asked.
    if (url == call.args.end() || !url->is_string())
      return call.responder->reject("command link_open_url needs the argument url as text");
    if (auto error = opener.open(url->get_ref<const std::string&>()))
      return call.responder->reject(error->debug);
    call.responder->resolve(nullptr);
  });
}

std::string_view link_opener_script() {
  // Does nothing without the bridge; clicks already prevented, non-primary buttons and meta or alt
  // clicks stay the engine's, and only anchors aimed at a new window (target _blank, or ctrl or
  // shift) with http, https, mailto or tel go to the command.
  return R"JS((() => {
  if (!window.__fwBridge) return;
  const SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((n) => n instanceof HTMLAnchorElement);
    if (!a || !a.href || !(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try { url = new URL(a.href); } catch (_) { return; }
    if (!SCHEMES.includes(url.protocol)) return;
    e.preventDefault();
    window.__fwBridge.invoke('link_open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";
}

}  // namespace fw
