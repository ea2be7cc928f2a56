// Test program: the real application (same assembly, context and window) with a
// probe that waits for the studio page, runs one scenario's script in it, prints
// what it found as one JSON line and closes the window.
//   window_probe <scenario> [--connect-to host:port:host:port --ca file.pem] [--out file]
//                [--proxy uri --cert file.pem --hosts a,b,...] [--script file.js ...]
// --proxy sends the web view's outside requests to a loopback stand-in whose certificate
// (--cert) is trusted for --hosts; --script runs the files' texts, joined in order, as the scenario.
#include "app/desktop_fonts.h"
#include "app/host_main.h"
#include "app/main_window.h"
#include "framework/fault.h"
#include "framework/render_policy.h"
#include "probe_calls.h"
#include "probe_floor.h"
#include "probe_menus.h"
#include "probe_network.h"
#include "probe_paint.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Options are filled from argv in main. Each string stays empty when its flag is not given, and
// scripts keeps the --script paths in the order they were given.
struct Options {
  std::string scenario, connect_to, ca_file, out, proxy, cert_file, hosts;
  std::vector<std::string> scripts;
};

// The callbacks below are captureless lambdas passed to GLib and WebKit as C function pointers.
// They reach the run's settings through these namespace-scope globals rather than through
// captures.
Options options;
// setup and record_window_facts add keys here, and finish prints the collection once.
// record_window_facts runs twice, so its keys hold the values from the second, later call.
nlohmann::json native;
// Holds the text of the --ca file, read once in main and handed to relay_config from here.
std::string ca_pem;

// Scripts run as async function bodies in the studio page; they return a value.
const std::map<std::string, std::string> kScenarios = {
    {"start", R"JS(
      const frame = document.createElement('iframe');
      frame.src = '/sonnelo/manifest.webmanifest';
      await new Promise((ok) => { frame.onload = ok; document.body.appendChild(frame); });
      const prices = await fetch('/assets/kestrin-prices.json');
      const text = async (path) => (await fetch(path)).text();
      const startPage = await text('/index.html');
      return {
        href: location.href, origin: location.origin, secure: isSecureContext,
        title: document.title,
        bridge: typeof window.__fwBridge, desktopScript: window.__kestrinWin === 1,
        frameBridge: typeof frame.contentWindow.__fwBridge,
        frameDesktopScript: frame.contentWindow.__kestrinWin === 1,
        fetchStatus: prices.status, fetchType: prices.headers.get('content-type'),
        bodyBackground: getComputedStyle(document.documentElement).backgroundColor,
        edition: document.getElementById('edition').textContent, version: document.getElementById('ver').textContent,
        // A second decoding would find the studio page and the price list.
        encodedSlash: (await text('/sonnelo%252Findex.html')) === startPage,
        encodedDot: (await text('/assets/kestrin-prices%252Ejson')) === startPage,
      };)JS"},
    {"storage-set", "localStorage.setItem('probe', 'kept'); return localStorage.getItem('probe');"},
    {"storage-get", "return localStorage.getItem('probe');"},
    {"store-key", R"JS(
      const key = { id: 'probe1', p: 'elevenlabs', key: 'sk_' + '0123456789abcdef'.repeat(3), label: 'ElevenLabs' };
      localStorage.setItem('fw-api-keys', JSON.stringify([key]));
      return 'stored';)JS"},
    {"bridge", R"JS(
      const answer = (p) => p.then((v) => ({ ok: v }), (e) => ({ error: String(e) }));
      const post = (m) => answer(window.webkit.messageHandlers.fw.postMessage(m));
      return {
        unknown: await answer(__fwBridge.invoke('hd_fetch_x', {})),
        upper: await answer(__fwBridge.invoke('HD_FETCH', {})),
        outside: await answer(__fwBridge.invoke('hd_fetch', { url: 'https://example.com/api/x', method: 'GET' })),
        noArgs: await answer(__fwBridge.invoke('hd_fetch', {})),
        fileUrl: await answer(__fwBridge.invoke('link_open_url', { url: 'file:///etc/passwd' })),
        noKey: await post({ cmd: 'hd_fetch', args: {} }),
        wrongKey: await post({ key: '0'.repeat(32), cmd: 'hd_fetch', args: {} }),
        notJson: await answer(__fwBridge.invoke('probe_not_json', {})),
      };)JS"},
    {"navigate", R"JS(
      const before = location.href;
      const link = document.createElement('a');
      link.href = 'https://example.com/page?q=1#part';
      link.textContent = 'outside';
      document.body.appendChild(link);
      link.click();
      const blank = document.createElement('a');
      blank.href = 'https://example.com/blank';
      blank.target = '_blank';
      document.body.appendChild(blank);
      blank.click();
      const ctrl = document.createElement('a');
      ctrl.href = 'https://example.com/ctrl';
      document.body.appendChild(ctrl);
      ctrl.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
      document.querySelector('#logo img').click();
      const opened = window.open('https://example.net/w');
      window.location.assign('https://example.org/elsewhere#frag');
      await new Promise((ok) => setTimeout(ok, 700));
      // A browser reads this host to the "/", so it is no host of this program's.
      window.location.assign('https://a.localhost;.evil.invalid/x');
      await new Promise((ok) => setTimeout(ok, 1500));
      return { stayed: location.href === before, openReturned: opened };)JS"},
    {"relay", R"JS(
      const r = await fetch('/api/echo?x=1#dropped', { method: 'POST', body: 'hallo', headers: { 'X-Probe': 'yes' } });
      const empty = await fetch('/api/status/204');
      const bin = new Uint8Array(await (await fetch('/.netlify/big?n=1000')).arrayBuffer());
      const own = await fetch('/API/echo');
      let broken;
      try { await fetch('/api/broken'); } catch (e) { broken = typeof e; }
      return {
        status: r.status, type: r.headers.get('content-type'), text: await r.text(),
        emptyStatus: empty.status, emptyBody: empty.body === null,
        binaryIntact: bin.length === 1000 && bin.every((b, i) => b === i % 251),
        ownType: own.headers.get('content-type'), broken,
      };)JS"},
    {"download", R"JS(
      const url = URL.createObjectURL(new Blob(['RIFF-test-bytes'], { type: 'audio/wav' }));
      for (let i = 0; i < 2; i++) {
        const a = document.createElement('a');
        a.href = url;
        a.download = 'Sonnelo_test.wav';
        document.body.appendChild(a);
        a.click();
        await new Promise((ok) => setTimeout(ok, 1500));
      }
      return { clicked: 2 };)JS"},
    {"download-notice", R"JS(
      // Two saves at once, 1 MiB and a few bytes, then a real click on each action of the first line.
      const probe = (m) => window.webkit.messageHandlers.probe.postMessage(m);
      const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
      for (const [name, bytes] of [['Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3', new Uint8Array(1 << 20).fill(73)],
                                   ['Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav', 'RIFF-test-bytes']]) {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob([bytes]));
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        await sleep(300);  // a second link clicked in the same task would replace the first
      }
      let lines = [];
      for (let i = 0; i < 200 && !(lines.length === 2 && lines.every((l) => !l.running)); i++) {
        await sleep(50);
        lines = await probe({ notice: true });
      }
      // What the first line says after each click; the launched programs record on their own.
      // A line that says more grows upwards, so each button is found where it is now.
      const clicked = [], after = [];
      for (const { label } of lines.length ? lines[0].buttons : []) {
        if (label === '\u00D7') continue;
        const b = (await probe({ notice: true }))[0].buttons.find((n) => n.label === label);
        await probe({ click: [b.x, b.y] });
        clicked.push(label);
        await sleep(400);
        after.push((await probe({ notice: true }))[0].texts);
      }
      return { lines, clicked, after };)JS"},
    {"relay-pending", R"JS(
      fetch('/api/pair').catch(() => {});  // the portal holds it until a partner comes
      await new Promise((ok) => setTimeout(ok, 500));
      return { left: 'pending' };)JS"},
    {"relay-big", R"JS(
      const start = performance.now();
      const r = await fetch('/api/big?n=67108864');
      const bytes = (await r.arrayBuffer()).byteLength;
      return { status: r.status, bytes, ms: performance.now() - start };)JS"},
    {"zoom", R"JS(
      // Each step as a user makes it, then the zoom indicator as it shows once it has settled.
      const probe = (m) => window.webkit.messageHandlers.probe.postMessage(m);
      const hud = () => {
        const h = document.querySelector('.fw-zoomhud');
        return h && { level: h.children[1].textContent, word: h.children[2].textContent, on: h.classList.contains('on') };
      };
      document.getElementById('txt').focus();  // the keys zoom while the user types, too
      const steps = [
        ['plus', { keys: ['Control_L', 'plus'] }], ['plus', { keys: ['Control_L', 'plus'] }],
        ['0', { keys: ['Control_L', '0'] }], ['minus', { keys: ['Control_L', 'minus'] }],
        ['wheel down', { wheel: [innerWidth / 2, 300, -1], keys: ['Control_L'] }],
        ['wheel up', { wheel: [innerWidth / 2, 300, 2], keys: ['Control_L'] }],
      ];
      const seen = [];
      for (const [name, ask] of steps) {
        const last = hud() && hud().level;
        await probe(ask);
        for (let i = 0; i < 150 && hud() && hud().level === last; i++) await new Promise((ok) => setTimeout(ok, 20));
        await new Promise((ok) => setTimeout(ok, 200));
        seen.push({ step: name, ...hud(), ratio: outerWidth / innerWidth });
      }
      return seen;)JS"},
    {"relay-floor", probe::kFloorScript},
    {"size", "return { inner: [innerWidth, innerHeight] };"},
    {"restore", "return { inner: [innerWidth, innerHeight] };"},
};

nlohmann::json rgba_bytes(const GdkRGBA& c) {
  auto byte = [](double v) { return static_cast<int>(v * 255 + 0.5); };
  return {byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)};
}

// Prints the whole report as one JSON line: the scenario name, the native facts and the page's
// result. std::endl flushes it, so the line is written out before the window closes and the
// process ends.
void finish(nlohmann::json page) {
  nlohmann::json report{{"scenario", options.scenario}, {"native", native}, {"page", std::move(page)}};
  std::cout << report.dump() << std::endl;
}

// Closes the toplevel window that holds the view labelled "main". The tests expect this close to
// end the process with exit code 0.
void close_main(fw::App& app) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(app.web_view("main")));
  gtk_window_close(GTK_WINDOW(top));
}

// Declared ahead of its definition because scenario_script uses it first.
std::string read_file(const std::string& path);

// The probe's own commands: the relay floor, and one whose answer is not JSON.
bool probe_command(fw::Call&& call) {
  // Every command except probe_not_json goes on to the floor handler, and its result is returned
  // unchanged. probe_not_json resolves with malformed text, so the page sees how the bridge
  // reports an answer that is not JSON.
  if (call.command != "probe_not_json") return probe::floor_command(std::move(call));
  call.responder->resolve_json("{not json");
  return true;
}

// Any --script files replace the built-in table entirely, even when the scenario name is also a
// key in the table. Each file's text gets a newline appended, so the last line of one file cannot
// run into the first line of the next.
std::string scenario_script() {
  if (!options.scripts.empty()) {
    std::string text;
    for (const auto& path : options.scripts) text += read_file(path) + "\n";
    return text;
  }
  auto it = kScenarios.find(options.scenario);
  // This is reached only when no --script files were given and the name is not a key of
  // kScenarios.
  if (it == kScenarios.end()) fw::fault("unknown scenario " + options.scenario);
  return it->second;
}

void run_scenario(fw::App& app) {
  WebKitWebView* view = app.web_view("main");
  // Wrapping the script in an async arrow function lets it use both await and return. The page
  // stringifies the result, and the C++ side parses that text back.
  const std::string body = "return JSON.stringify(await (async () => {" + scenario_script() + "})());";
  // No arguments, world or source URI are passed; the app pointer rides along as the callback's
  // user data.
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* app = static_cast<fw::App*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        // When there is no value, the report still goes out, carrying the error message or "no
        // value" under probeError.
        if (!value) {
          finish({{"probeError", error ? error->message : "no value"}});
          if (error) g_error_free(error);
        } else {
          char* text = jsc_value_to_string(value);
          // Parsing runs with exceptions turned off. Text that is not JSON becomes a discarded
          // value in the report instead of aborting the probe.
          finish(nlohmann::json::parse(text, nullptr, false));
          g_free(text);
          g_object_unref(value);
        }
        // The window is closed in both branches, so every finished scenario ends the process.
        close_main(*app);
      },
      &app);
}

// Reads the window's state into native: title, colours, maximized flag, paint policy and view
// size. It runs once when the studio has loaded and again a second later, after any resize.
void record_window_facts(fw::App& app) {
  WebKitWebView* view = app.web_view("main");
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  GdkRGBA bg;
  webkit_web_view_get_background_color(view, &bg);
  native["title"] = gtk_window_get_title(window);
  GdkRGBA* surface = nullptr;
  // The colour is returned as a newly allocated GdkRGBA, which is why gdk_rgba_free follows once
  // it has been converted.
  gtk_style_context_get(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STATE_FLAG_NORMAL, "background-color",
                        &surface, nullptr);
  native["windowBackground"] = rgba_bytes(*surface);
  gdk_rgba_free(surface);
  native["viewBackground"] = rgba_bytes(bg);
  native["maximized"] = static_cast<bool>(gtk_window_is_maximized(window));
  // This is true only when the view's policy is exactly NEVER. The start test expects it to be
  // true exactly when /dev/dri has no renderD node.
  native["paintsInSoftware"] = webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)) ==
                               WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  native["engineSwitchedToSoftware"] = fw::desktop_environment().changed(fw::kSoftwarePaintingSwitch);
  native["desktopFaces"] = app::desktop_font_script().has_value();
  // The view's allocation in widget pixels. The restore test compares it with the page's own
  // innerWidth and innerHeight.
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(view), &a);
  native["viewSize"] = {a.width, a.height};
}

// Runs once, when the studio page has finished loading. For "size" and "restore" it unmaximizes
// the window, and "size" also asks for 400x300; the test expects the view to end at 960x600
// instead.
void on_studio_ready(fw::App& app) {
  WebKitWebView* view = app.web_view("main");
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  record_window_facts(app);
  if (options.scenario == "size" || options.scenario == "restore") {
    gtk_window_unmaximize(window);
    if (options.scenario == "size") gtk_window_resize(window, 400, 300);  // below the minimum
  }
  // After a one-second wait, the facts are recorded again. Returning G_SOURCE_REMOVE makes the
  // timer fire only once.
  g_timeout_add(1000, [](gpointer data) -> gboolean {
    auto* app = static_cast<fw::App*>(data);
    native["afterResize"] = true;
    record_window_facts(*app);
    if (!options.out.empty()) {
      // The snapshot is taken before the scenario's script runs, so the PNG shows the page as it
      // loaded. If the snapshot fails, no file is written, but the scenario still runs.
      webkit_web_view_get_snapshot(app->web_view("main"), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                   nullptr, [](GObject* src, GAsyncResult* res, gpointer d) {
                                     cairo_surface_t* s = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
                                     if (s) {
                                       cairo_surface_write_to_png(s, options.out.c_str());
                                       cairo_surface_destroy(s);
                                     }
                                     run_scenario(*static_cast<fw::App*>(d));
                                   }, app);
    } else {
      run_scenario(*app);
    }
    return G_SOURCE_REMOVE;
  }, &app);
}

// Splits a comma-separated list, for example "a,b" into {"a", "b"}. An empty list gives no hosts,
// "a,,b" keeps an empty middle entry, and a trailing comma adds nothing.
std::vector<std::string> split_hosts(const std::string& list) {
  std::vector<std::string> hosts;
  std::stringstream in(list);
  for (std::string host; std::getline(in, host, ',');) hosts.push_back(host);
  return hosts;
}

// The setup hook handed to run_host. It returns the first error it meets, or std::nullopt when
// setup succeeds.
fw::Status setup(fw::App& app) {
  // Before the window exists, so that the studio's first requests already take this road.
  if (!options.proxy.empty())
    probe::route_through_fakes(app.web_context(), options.proxy, options.cert_file, split_hosts(options.hosts));
  // If the main window cannot be set up, its error is returned before any handler is attached.
  if (auto error = app::setup_main_window(app)) return error;
  probe::answer_paint_calls(app.web_view("main"));  // before the probe's own, which counts saves
  probe::answer_scenario_calls(app.web_view("main"));
  probe::answer_menu_calls(app.web_view("main"));
  // A second window `main` cannot be made: the hook's error takes the fault path.
  if (options.scenario == "setup-fails") return app::setup_main_window(app);
  // This colour is read before any page has loaded and is reported as backgroundBeforeLoad.
  WebKitWebView* view = app.web_view("main");
  GdkRGBA bg;
  webkit_web_view_get_background_color(view, &bg);
  native["backgroundBeforeLoad"] = rgba_bytes(bg);
  // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK. The
  // static flag lets only the first finished load of a URI ending in /sonnelo/index.html start the
  // scenario; every other load event is ignored.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                     static bool done = false;
                     const char* uri = webkit_web_view_get_uri(v);
                     if (done || event != WEBKIT_LOAD_FINISHED || !uri || !g_str_has_suffix(uri, "/sonnelo/index.html")) return;
                     done = true;
                     on_studio_ready(*static_cast<fw::App*>(data));
                   }),
                   &app);
  // std::nullopt tells run_host that setup succeeded.
  return std::nullopt;
}

// Reads the whole file into a string. A path that cannot be opened yields an empty text rather
// than an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  // The scenario name is the only required argument.
  if (argc < 2) fw::fault("usage: window_probe <scenario> [--connect-to X --ca F] [--out F]");
  options.scenario = argv[1];
  // Flags are read as flag-and-value pairs. A flag with no value after it is ignored, an unknown
  // flag is skipped along with its value, and a repeated flag keeps its last value, except
  // --script, which collects every value.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--connect-to") options.connect_to = argv[i + 1];
    else if (flag == "--ca") options.ca_file = argv[i + 1];
    else if (flag == "--out") options.out = argv[i + 1];
    else if (flag == "--proxy") options.proxy = argv[i + 1];
    else if (flag == "--cert") options.cert_file = argv[i + 1];
    else if (flag == "--hosts") options.hosts = argv[i + 1];
    else if (flag == "--script") options.scripts.push_back(argv[i + 1]);
  }
  // Static storage keeps the configuration alive for the whole run_host call and beyond.
  static relay::ClientConfig relay_config = relay::default_config();
  // --connect-to takes effect only when --ca is also given. Without --ca, the relay keeps its
  // default configuration.
  if (!options.ca_file.empty()) {
    ca_pem = read_file(options.ca_file);
    relay_config.ca_pem = ca_pem;
    relay_config.connect_to = options.connect_to;
  }
  // The relay-floor scenario needs probe::prepare_floor to run before the host starts.
  if (options.scenario == "relay-floor") probe::prepare_floor();
  // Hands control to the host with the setup hook and probe_command as the handler for the probe's
  // own commands. The process ends from here once the main window is closed.
  app::run_host(relay_config, setup, probe_command);
}
