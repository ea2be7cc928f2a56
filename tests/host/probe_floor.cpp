/*
 * Gives the relay-big scenario a baseline by timing the bridge alone. prepare_floor builds one
 * relay result record ahead of time, and floor_command answers the command probe_floor by moving
 * that record out to the caller. kFloorScript invokes the command, decodes the base64 body into a
 * Response, and reports status, byte count and elapsed milliseconds. prepare_floor must run before
 * the command arrives.
 */
#include "probe_floor.h"

#include "relay/base64.h"
#include "relay/relay.h"

#include <string>

namespace probe {
namespace {

// The record's JSON text: prepare_floor fills it and floor_command empties it by moving it out.
std::string record;

}  // namespace

const char* const kFloorScript = R"JS(
  const start = performance.now();
  const rec = await __fwBridge.invoke('probe_floor', {});
  const fromBase64 = (text) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  };
  const r = new Response(fromBase64(rec.body), { status: rec.status, headers: rec.headers });
  const bytes = (await r.arrayBuffer()).byteLength;
  return { status: r.status, bytes, ms: performance.now() - start };)JS";

void prepare_floor() {
  // What the loopback portal's /big sends and the relay hands on: i % 251, no gzip.
  std::string bytes(relay::kBodyLimit, '\0');
  // Each byte is its index modulo 251, so byte 251 is 0 again.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  relay::Response response{200, {{"connection", "close"}, {"content-length", std::to_string(bytes.size())}}, {}};
  relay::append_base64(response.text, bytes);
  record = relay::to_json_text(std::move(response));
}

bool floor_command(fw::Call&& call) {
  if (call.command != "probe_floor") return false;
  // Moving out avoids copying 64 MiB per answer, so only the first call gets the full record.
  call.responder->resolve_json(std::move(record));
  return true;
}

}  // namespace probe
