/*
 * Produces the page script through which the private origin's pages call host commands, and checks
 * and dispatches each call they post. random_bridge_key draws the per-process key that
 * bridge_script writes into the script, and the script sends that key with every message.
 * route_call compares the key, then checks the page's address, the command name and the arguments.
 * It then hands the call to a facility after a permission check, or else to the application's
 * handler. Any failed step rejects the call through the responder.
 */
#include "framework/bridge.h"

#include "framework/drag_out_files.h"

#include <sys/random.h>

#include <cstdio>

namespace fw {

namespace {

bool is_private_page(std::string_view page_uri, std::string_view origin) {
  return page_uri.size() > origin.size() && page_uri.substr(0, origin.size()) == origin &&
         page_uri[origin.size()] == '/';
}

// The pointer points into `args` and is null when "url" is missing or is not a string.
const std::string* url_argument(const nlohmann::json& args) {
  auto it = args.find("url");
  return it != args.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

bool keys_match(std::string_view a, std::string_view b) {
  // Only the length check returns early; a mismatch in content is found after every byte has been
  // read.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;  // compare every byte, so timing tells nothing
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string random_bridge_key() {
  unsigned char bytes[16];
  size_t got = 0;
  // Loops until all 16 bytes are filled; a short read or a failed call just tries again.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  std::string hex;
  // Each byte becomes two lowercase hex digits, giving 32 characters; `two` also holds the
  // terminating NUL.
  for (unsigned char b : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

std::string bridge_script(std::string_view key) {
  // The handler is taken now, before any page script could replace it.
  return std::string(R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fw;
  if (!handler || window.__fwBridge) return;
  const post = handler.postMessage.bind(handler);
  const key = ')JS") + std::string(key) + R"JS(';
  const invoke = (cmd, args) => {
    // Commands reject with a plain text, not an error object.
    const text = (e) => (e instanceof Error ? e.message : String(e));
    try {
      return post({ key, cmd: String(cmd), args: args == null ? {} : args })
        .catch((e) => Promise.reject(text(e)));
    } catch (e) {
      return Promise.reject(text(e));
    }
  };
  // A real file holding the blob's bytes for a drag out of the window; a later call
  // for the same slot replaces it. Resolves with the file's file:// address once the
  // file is complete. The host has the engine copy the blob: its bytes never pass
  // through the page or the host's window thread.
  const fetchOwn = window.fetch.bind(window);
  const dragOutFile = async (slot, name, blob) => {
    const path = ')JS" + std::string(kDragOutPath) + R"JS(' + encodeURIComponent(slot) + '/' + encodeURIComponent(name);
    const url = URL.createObjectURL(blob);
    try {
      // The engine learns of a new object URL from the page but is asked for the copy by
      // the host, over channels that keep no order between them: the page first reads the
      // URL's first byte, which the engine answers only once it knows the URL.
      await fetchOwn(url, { headers: { Range: 'bytes=0-0' } }).catch(() => {});
      const headers = { 'X-Fw-Key': key, 'X-Fw-Blob': url, 'X-Fw-Size': String(blob.size) };
      const r = await fetchOwn(path, { method: 'PUT', headers });
      const text = await r.text();
      if (!r.ok) throw new Error(text);
      return text;
    } finally {
      URL.revokeObjectURL(url);
    }
  };
  Object.defineProperty(window, '__fwBridge', {
    value: Object.freeze({ invoke, dragOutFile }), writable: false, configurable: false, enumerable: false,
  });
})();
)JS";
}

void route_call(const BridgeConfig& config, const nlohmann::json& message,
                std::string_view page_uri, const std::string& label,
                std::shared_ptr<Responder> responder) {
  const auto key = message.find("key");
  if (!message.is_object() || key == message.end() || !key->is_string() ||
      !keys_match(key->get_ref<const std::string&>(), config.key))
    return responder->reject("the call does not carry this window's bridge key");
  // This check runs only after the key has matched.
  if (!is_private_page(page_uri, config.private_origin))
    return responder->reject("only the application's own pages may call host commands");
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string())
    return responder->reject("the call names no command");
  // A message without "args" gets an empty object.
  Call call{cmd->get<std::string>(), message.value("args", nlohmann::json::object()),
            std::move(responder), label};
  if (!call.args.is_object())
    return call.responder->reject("command " + call.command + " takes one object of arguments");
  // A facility is used before the application's handler even when both know the same name, and
  // only facility calls go through the permission set.
  if (auto facility = config.facilities->find(call.command); facility != config.facilities->end()) {
    if (!config.permissions->admits(label, call.command, url_argument(call.args)))
      return call.responder->reject("command " + call.command + " not allowed for this window or address");
    return facility->second(std::move(call));
  }
  // The responder and the name are copied before `call` is moved into the handler, so that a false
  // return can still reject.
  auto keep = call.responder;
  const std::string name = call.command;
  if (!config.handler || !config.handler(std::move(call)))
    keep->reject("command " + name + " not found");
}

}  // namespace fw
