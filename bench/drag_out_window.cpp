// The program as it runs (same assembly, context and window) making one result row of
// a 60-minute 24-bit mono WAV at 48 kHz (494 MiB), with the row's drag-out file or,
// for the reference, without it. From the row's start until its file is complete (or,
// without one, for 3 s) it watches the main loop's longest stall and the
// resident memory; it prints "start" just before the row is made (the web process's
// memory is read then) and one JSON line at the end (with the size of the file on
// disk), then closes.
//   bench_drag_out_window on|off [store-key]
#include "app/host_main.h"
#include "app/main_window.h"
#include "framework/gobject_ptr.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

bool drag_out = true;

// The row's audio: a WAV header and 494 MiB of a pattern in 4 MiB parts, as the page's
// WAV writer makes a Blob; its waveform from a one-second buffer, so that the run times
// the row and its file rather than the decoder.
constexpr const char* kMakeAudio = R"JS(
  const len = 60 * 60 * 48000 * 3, part = new Uint8Array(4 << 20).map((_, i) => (i * 7) & 255), parts = [];
  for (let at = 0; at < len; at += part.length) parts.push(part.subarray(0, Math.min(part.length, len - at)));
  window.__blob = wavBlob(wavHead(1, 48000, 24, len), parts, len);
  window.__ab = ac().createBuffer(1, 48000, 48000);
  await new Promise((ok) => setTimeout(ok, 1500));  // the parts' memory settles
  return window.__blob.size;)JS";

// Makes the row; answers when its file is complete, or after `span` ms without one.
std::string make_row(bool with_file, double span) {
  return std::string(with_file ? "" : "window.rowFile = () => Promise.resolve('');") + R"JS(
  const real = rowFile, t0 = performance.now();
  let done = 0, uri = '';
  window.rowFile = (...a) => real(...a).then((u) => { done = performance.now(); uri = u; return u; });
  await addResult({ blob: __blob, ab: __ab }, 'Eine Stunde Sprache für den Drag-out', 'Erzähler', 'Bench');
  const end = Date.now() + )JS" + std::to_string(static_cast<long>(span)) + R"JS(;
  while (!uri && Date.now() < end) await new Promise((ok) => setTimeout(ok, 5));
  return { ms: done ? done - t0 : 0, uri, bytes: __blob.size };)JS";
}

struct Watch {
  gint64 last = 0, longest = 0;
  long rss_before = 0, rss_peak = 0;
  bool on = false;
};
Watch watch;

long rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Every 5 ms: how long since the last turn, and the memory now.
gboolean tick(gpointer) {
  const gint64 now = g_get_monotonic_time();
  if (watch.on) {
    watch.longest = std::max(watch.longest, now - watch.last);
    watch.rss_peak = std::max(watch.rss_peak, rss_kib());
  }
  watch.last = now;
  return G_SOURCE_CONTINUE;
}

using Then = void (*)(WebKitWebView*, const nlohmann::json&);

void run(WebKitWebView* view, const std::string& body, Then then) {
  const std::string script = "return JSON.stringify(await (async () => {" + body + "})());";
  webkit_web_view_call_async_javascript_function(
      view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer next) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        nlohmann::json answer = nlohmann::json{{"error", error ? error->message : "no value"}};
        if (value) {
          char* s = jsc_value_to_string(value);
          answer = nlohmann::json::parse(s, nullptr, false);
          g_free(s);
          g_object_unref(value);
        }
        if (error) g_error_free(error);
        reinterpret_cast<Then>(next)(WEBKIT_WEB_VIEW(source), answer);
      },
      reinterpret_cast<gpointer>(then));
}

void close_window(WebKitWebView* view) { gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)))); }

// The size on disk of the file at `uri`, read before the program ends and takes it
// along; -1 when there is none.
long long file_bytes(const std::string& uri) {
  fw::GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
  GStatBuf st;
  return path && g_stat(path.get(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void row_made(WebKitWebView* view, const nlohmann::json& row) {
  watch.on = false;
  nlohmann::json report = row;
  report["fileBytes"] = file_bytes(row.value("uri", ""));
  report["stallMs"] = watch.longest / 1000.0 - 5;
  report["hostRssBeforeKiB"] = watch.rss_before;
  report["hostRssPeakKiB"] = watch.rss_peak;
  std::printf("%s\n", report.dump().c_str());
  std::fflush(stdout);
  close_window(view);
}

void audio_made(WebKitWebView* view, const nlohmann::json&) {
  std::printf("start\n");
  std::fflush(stdout);
  g_timeout_add(500, [](gpointer v) -> gboolean {
    watch.rss_before = watch.rss_peak = rss_kib();
    watch.longest = 0;
    watch.on = true;
    // Without a file for 3 s, longer than the file takes, so that the reference
    // watches at least as long.
    run(WEBKIT_WEB_VIEW(v), make_row(drag_out, drag_out ? 60000 : 3000), row_made);
    return G_SOURCE_REMOVE;
  }, view);
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer store_key) {
  const char* uri = webkit_web_view_get_uri(view);
  if (event != WEBKIT_LOAD_FINISHED || !uri || !g_str_has_suffix(uri, "/sonnelo/index.html")) return;
  if (store_key)
    return run(view, "localStorage.setItem('fw-api-keys', JSON.stringify([{ id: 'bench', p: 'elevenlabs', key: 'sk_' + "
                     "'0123456789abcdef'.repeat(3), label: 'ElevenLabs' }])); return 1;",
               [](WebKitWebView* v, const nlohmann::json&) { close_window(v); });
  g_timeout_add(800, [](gpointer v) -> gboolean {  // the studio's own start-up runs on
    run(WEBKIT_WEB_VIEW(v), kMakeAudio, audio_made);
    return G_SOURCE_REMOVE;
  }, view);
}

bool store_key = false;

fw::Status setup(fw::App& app) {
  if (auto error = app::setup_main_window(app)) return error;
  g_signal_connect(app.web_view("main"), "load-changed", G_CALLBACK(loaded), store_key ? &store_key : nullptr);
  g_timeout_add(5, tick, nullptr);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  drag_out = argc < 2 || std::string(argv[1]) != "off";
  store_key = argc > 2 && std::string(argv[2]) == "store-key";
  static const relay::ClientConfig relay_config = relay::default_config();
  app::run_host(relay_config, setup);
}
