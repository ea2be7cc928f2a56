#include "framework/link_opener.h"

#include "framework/gobject_ptr.h"
#include "framework/render_policy.h"

#include <gio/gio.h>

#include <string>

namespace fw {

Status DesktopLinkOpener::open(std::string_view address) {
  const std::string uri(address);
  // The browser paints as it would if started from the desktop, not as this window does.
  auto launch = adopt(g_app_launch_context_new());
  if (software_switch_set_here()) g_app_launch_context_unsetenv(launch.get(), kSoftwarePaintingSwitch);
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), launch.get(), &raw)) return std::nullopt;
  GErrorPtr error(raw);
  return Error{error ? error->message : "no handler for " + uri};
}

void add_link_opener_commands(FacilityCommands& commands, LinkOpener& opener) {
  commands.emplace(kOpenUrlCommand, [&opener](Call&& call) {
    auto url = call.args.find("url");
    if (url == call.args.end() || !url->is_string())
      return call.responder->reject("command link_open_url needs the argument url as text");
    if (auto error = opener.open(url->get_ref<const std::string&>()))
      return call.responder->reject(error->debug);
    call.responder->resolve(nullptr);
  });
}

std::string_view link_opener_script() {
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
