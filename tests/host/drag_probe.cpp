// Test program: the real application (same assembly, context and window) for drags
// between the studio and other programs. It waits for the studio page, runs the
// scenario's preparation in it, prints "at X Y" (the screen point to drag to or
// from), waits until the scenario's drag has ended in the page, prints what the page
// saw as one JSON line and closes the window. A scenario that drags within the window
// prints a second "at X Y", the point to drag to. On SIGUSR1 it blocks the page's main
// thread for 8 s, as a long join on a loaded machine does, and prints "busy".
//   drag_probe <scenario> [the number of drops the test makes, 1 unless given]
#include "app/host_main.h"
#include "app/main_window.h"
#include "framework/download_notice.h"
#include "framework/fault.h"
#include "framework/gobject_ptr.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

struct Scenario {
  std::string prepare;  // resolves with the client rectangle of the element to drag to or from
  std::string outcome;  // resolves with what the page saw once the drag has ended
  std::string after = {};  // when given, a later call whose answer joins the outcome's as "after"
  // When set, the page's own file chooser stays open until the page has been reloaded
  // after the outcome; what the new page saw then joins the report as "reloaded".
  bool reload = false;
};

// What a drop zone was given: every file with its bytes' digest.
constexpr const char* kFilesOf = R"JS(
  const hex = (b) => [...new Uint8Array(b)].map((x) => x.toString(16).padStart(2, '0')).join('');
  window.__filesOf = async (list) => Promise.all([...list].map(async (f) => ({
    name: f.name, size: f.size, type: f.type, modified: f.lastModified,
    sha256: hex(await crypto.subtle.digest('SHA-256', await f.arrayBuffer())),
  })));
  window.__until = (test, ms) => new Promise((ok) => {
    const end = Date.now() + ms;
    const poll = () => (test() || Date.now() > end ? ok() : setTimeout(poll, 50));
    poll();
  });
  window.__rect = (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
)JS";

// Drops land in a zone of the test's own, built like the page's zones.
const std::string kFixtureZone = std::string(kFilesOf) + R"JS(
  const zone = document.createElement('div');
  zone.style.cssText = 'position:fixed;left:700px;top:250px;width:500px;height:350px;z-index:99999;background:#357';
  window.__drops = [];
  for (const t of ['dragenter', 'dragover']) zone.addEventListener(t, (e) => e.preventDefault());
  zone.addEventListener('drop', async (e) => {
    e.preventDefault();
    window.__drops.push({ target: e.target === zone, x: e.clientX, y: e.clientY, files: await __filesOf(e.dataTransfer.files) });
  });
  document.body.appendChild(zone);
  return __rect(zone);)JS";

// The zone's drops, once as many as the test made have come (each takes several round
// trips between the processes; drops come in order, so nothing of an earlier drag comes
// after); with the page's block, the files its own file input was given, and what a
// chooser asked for under a drop's name that the host never gave, where the scenario
// has them.
constexpr const char* kFixtureDrops = R"JS(
  await __until(() => __drops.length >= expectedDrops && (!window.__forged || __forged.answered), 20000);
  return { drops: __drops, busy: window.__busy ?? null, own: window.__own ? __own.files.length : null,
           forged: window.__forged ?? null };)JS";

// A file input clicked once its chooser has been answered, or given up on.
constexpr const char* kAnswered = R"JS(
  window.__answered = (input) => new Promise((ok) => {
    for (const t of ['change', 'cancel']) input.addEventListener(t, () => ok(t));
    setTimeout(() => ok('unanswered'), 10000);
  });
)JS";

// What a row offers a drop target as text/uri-list when a drag starts now.
constexpr const char* kOffer = R"JS(
  window.__offer = (row) => {
    const dt = new DataTransfer();
    row.dispatchEvent(new DragEvent('dragstart', { dataTransfer: dt, bubbles: true }));
    return dt.getData('text/uri-list');
  };
)JS";

const std::map<std::string, Scenario> kScenarios = {
    // Stored for the next run, which then shows the studio rather than the setup screen.
    {"store-key", {R"JS(
      const key = { id: 'probe1', p: 'elevenlabs', key: 'sk_' + '0123456789abcdef'.repeat(3), label: 'ElevenLabs' };
      localStorage.setItem('fw-api-keys', JSON.stringify([key]));
      return { stored: true };)JS", ""}},
    {"drop-fixture", {kFixtureZone, kFixtureDrops, std::string(kAnswered) + R"JS(
      // The dropped files were for that drop only: a file input of the page now gets
      // the usual chooser (answered empty by this probe), not them.
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      document.body.appendChild(input);
      const answered = __answered(input);
      input.click();  // at once, while the call counts as the user's doing
      return { answer: await answered, files: input.files.length };)JS"}},
    // As the page frees itself from its block, it asks for a chooser under a drop's
    // name that the host never gave out, while the test's drops wait.
    {"drop-forged", {std::string(kAnswered) + R"JS(
      window.__whenFree = () => {
        const input = document.createElement('input');
        input.type = 'file';
        input.multiple = true;
        input.accept = 'application/x-fw-drop-' + crypto.randomUUID();
        document.body.appendChild(input);
        window.__forged = { answered: false };
        __answered(input).then((answer) => { window.__forged = { answered: true, answer, files: input.files.length }; });
        input.click();
      };)JS" + kFixtureZone, kFixtureDrops}},
    // The page's own file input is clicked as the block ends, as a user's click that
    // waited behind it, while the host still holds the drop made during the block.
    {"drop-own-input", {R"JS(
      window.__own = document.createElement('input');
      __own.type = 'file';
      __own.multiple = true;
      document.body.appendChild(__own);
      window.__whenFree = () => __own.click();)JS" + kFixtureZone, kFixtureDrops}},
    // As above, but the page's own chooser stays open, so the drop still waits when the
    // page is reloaded.
    {"drop-reload", {R"JS(
      window.__own = document.createElement('input');
      __own.type = 'file';
      document.body.appendChild(__own);
      window.__whenFree = () => __own.click();)JS" + kFixtureZone, R"JS(
      // The host has made the drop's input: the drop is at the page's door, held back by
      // the page's own open chooser.
      await __until(() => window.__busy && document.querySelector('input[accept^="application/x-fw-drop-"]'), 20000);
      return { drops: __drops, busy: window.__busy ?? null,
               waiting: !!document.querySelector('input[accept^="application/x-fw-drop-"]') };)JS", "", true}},
    // The studio's own drop zones: speech-to-speech takes one recording, cloning a list.
    // Every text the view's status line shows from the start is kept.
    {"drop-sts", {std::string(kFilesOf) + R"JS(
      showView('sts');
      window.__said = [];
      new MutationObserver(() => { if ($('smsg').textContent) __said.push($('smsg').textContent); })
        .observe($('smsg'), { childList: true, characterData: true, subtree: true });
      return __rect($('sDrop'));)JS", R"JS(
      await __until(() => / min$|unbekannt$/.test($('sInfo').textContent), 15000);
      return { info: $('sInfo').textContent, messages: __said, over: $('sDrop').classList.contains('over') };)JS"}},
    {"drop-clone", {std::string(kFilesOf) + R"JS(
      showView('clone');
      return __rect($('cDrop'));)JS", R"JS(
      await __until(() => $('cList').children.length >= 2, 15000);
      return { list: [...$('cList').querySelectorAll('span')].map((s) => s.textContent), message: $('cmsg').textContent,
               over: $('cDrop').classList.contains('over') };)JS"}},
    // Two rows, the first to be dragged out; each offers its file once it is complete.
    {"drag-out", {std::string(kFilesOf) + kOffer + R"JS(
      // A WAV as the page makes it: 0.5 s of a rising tone at 16 kHz.
      const pcm = new Int16Array(8000).map((_, i) => Math.round(8000 * Math.sin(i * i / 4000)));
      const blob = wavFromPCM(pcm, 16000, 1);
      window.__made = await __filesOf([blob]);
      const row = await addResult({ blob }, 'Hallo aus dem Test der Zieh-Funktion', 'Erzähler', 'Testmodell');
      const left = await addResult({ blob }, 'Diese Zeile bleibt liegen', 'Erzähler', 'Testmodell');
      await __until(() => __offer(row) && __offer(left), 45000);
      if (!__offer(row) || !__offer(left)) return { notOffered: [!!__offer(row), !!__offer(left)] };
      window.__left = __offer(left);
      window.__ended = false;
      window.__offered = null;
      row.addEventListener('dragend', () => { window.__ended = true; });
      document.addEventListener('dragstart', (e) => { window.__offered = e.dataTransfer.getData('text/uri-list'); });
      row.scrollIntoView();
      return __rect(row);)JS", R"JS(
      await __until(() => __ended, 15000);
      // Only the bridge's own requests may write drag-out files.
      const blob = URL.createObjectURL(new Blob([new Uint8Array(4)]));
      const put = async (key) => (await fetch('/.fw-drag-out/row9/x.wav', {
        method: 'PUT', headers: { ...key, 'X-Fw-Blob': blob, 'X-Fw-Size': '4' } })).status;
      const forged = [await put({}), await put({ 'X-Fw-Key': '0'.repeat(32) })];
      // Nor do requests with the key name anything but a blob of the page's own.
      const keyed = async (url, slot = 'row9') => (await fetch('/.fw-drag-out/' + slot + '/x.wav', {
        method: 'PUT', headers: { 'X-Fw-Key': bridgeKey, 'X-Fw-Blob': url, 'X-Fw-Size': '4' } })).status;
      const refused = [await keyed('https://example.org/x.wav'), await keyed('blob:https://example.org/' + blob.split('/').pop()),
                       await keyed(blob + '/../../x'), await keyed('file:///etc/passwd'), await keyed(blob, 'x%2Fy')];
      return { ended: __ended, made: __made[0], offered: __offered, left: __left, forged, refused };)JS"}},
    // A row of the speech-to-speech view dragged within the window, onto the view's own
    // drop zone: "at" the row, "to" the zone.
    {"drag-within", {std::string(kFilesOf) + kOffer + R"JS(
      showView('sts');
      const pcm = new Int16Array(8000).map((_, i) => Math.round(8000 * Math.sin(i * i / 4000)));
      const row = await addResult({ blob: wavFromPCM(pcm, 16000, 1) }, 'Zurück ins Fenster', 'Erzähler', 'Testmodell',
                                  { host: $('sres') });
      await __until(() => __offer(row), 15000);
      window.__ended = false;
      row.addEventListener('dragend', () => { window.__ended = true; });
      return { ...__rect(row), to: __rect($('sDrop')) };)JS", R"JS(
      await __until(() => __ended, 15000);
      await new Promise((ok) => setTimeout(ok, 1500));  // a drop handed to the zone would have come
      return { ended: __ended, info: $('sInfo').textContent, message: $('smsg').textContent };)JS"}},
    // Rows of sizes around the edges of the 64 KiB parts their blobs are made of, and
    // an empty file (which the engine cannot decode into a row); the probe adds what
    // the host wrote for each, as the files go with the probe.
    {"drag-out-sizes", {std::string(kFilesOf) + kOffer + R"JS(
      const K = 65536, rows = [];
      for (const size of [1, K - 1, K, K + 1, 64 * K + 1]) {
        const bytes = new Uint8Array(size).map((_, i) => (i * 31 + (i >> 12)) & 255), parts = [];
        for (let at = 0; at < size; at += K) parts.push(bytes.subarray(at, at + K));
        const blob = new Blob(parts, { type: 'audio/wav' });
        const row = await addResult({ blob }, 'Bytes ' + size, 'Erzähler', 'T');
        rows.push({ size, sha256: (await __filesOf([blob]))[0].sha256, row, name: resultBase('Erzähler', 'Bytes ' + size, counter) + '.wav' });
      }
      await __until(() => rows.every((r) => __offer(r.row)), 30000);
      const empty = new Blob([]);
      rows.push({ size: 0, sha256: (await __filesOf([empty]))[0].sha256, name: 'Leer.wav',
                  offered: await __fwBridge.dragOutFile('empty', 'Leer.wav', empty).catch((e) => e.message) });
      return { rows: rows.map(({ size, sha256, row, name, offered }) => ({ size, sha256, name, offered: row ? __offer(row) : offered })) };)JS", ""}},
    // Rows added one after another as a session's results come, two for each blob, each
    // blob read by the page just before; the rows whose files were never offered are listed.
    {"drag-out-rows", {std::string(kFilesOf) + kOffer + R"JS(
      const pcm = new Int16Array(8000).map((_, i) => Math.round(8000 * Math.sin(i * i / 4000)));
      const rows = [];
      for (let n = 0; n < 20; ++n) {
        const blob = wavFromPCM(pcm, 16000, 1);
        await __filesOf([blob]);
        rows.push(await addResult({ blob }, 'Zeile ' + n, 'Erzähler', 'T'));
        rows.push(await addResult({ blob }, 'Noch eine ' + n, 'Erzähler', 'T'));
      }
      await __until(() => rows.every((r) => __offer(r)), 15000);
      return { made: rows.length, notOffered: rows.map((r, n) => (__offer(r) ? -1 : n)).filter((n) => n >= 0) };)JS", ""}},
};

std::string scenario_name;
int expected_drops = 1;
int choosers = 0;  // file choosers that reached the probe's own handler
fw::GObjectPtr<WebKitFileChooserRequest> held;  // the one a reload scenario keeps open

void finish(fw::App& app, const std::string& line) {
  std::cout << line << std::endl;
  gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(app.web_view("main")))));
}

// Runs `body` as an async function in the page and hands its JSON answer on. The body
// may use the window's bridge key as `bridgeKey`, to play a request that has it, and
// the number of drops the test makes as `expectedDrops`.
void run_in_page(fw::App& app, const std::string& body, std::function<void(const std::string&)> then) {
  const std::string script = "return JSON.stringify(await (async () => {" + body + "})());";
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "bridgeKey", "s", app.bridge().key.c_str());
  g_variant_dict_insert(&args, "expectedDrops", "i", expected_drops);
  webkit_web_view_call_async_javascript_function(
      app.web_view("main"), script.c_str(), -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(const std::string&)>> next(
            static_cast<std::function<void(const std::string&)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string text = nlohmann::json{{"probeError", error ? error->message : "no value"}}.dump();
        if (value) {
          char* s = jsc_value_to_string(value);
          text = s;
          g_free(s);
          g_object_unref(value);
        }
        if (error) g_error_free(error);
        (*next)(text);
      },
      new std::function<void(const std::string&)>(std::move(then)));
}

std::string resident_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return line.substr(line.find_first_not_of(" \t", std::string(field).size()));
  return "";
}

// How many lines the window's download notice shows.
int notice_lines(fw::App& app) {
  fw::DownloadNotice* notice = fw::download_notice_of(app.web_view("main"));
  if (!notice) return -1;
  GList* lines = gtk_container_get_children(GTK_CONTAINER(notice->widget()));
  const int n = static_cast<int>(g_list_length(lines));
  g_list_free(lines);
  return n;
}

// Each row of the report with the file that the host wrote at its offered address.
nlohmann::json with_files(nlohmann::json report) {
  if (!report.contains("rows")) return report;
  for (auto& row : report["rows"]) {
    fw::GCharPtr path(g_filename_from_uri(row.value("offered", "").c_str(), nullptr, nullptr));
    std::ifstream in(path ? path.get() : "", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fw::GCharPtr sum(g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    if (path) row["file"] = {{"path", path.get()}, {"size", in.is_open() ? static_cast<long long>(bytes.size()) : -1}, {"sha256", sum.get()}};
  }
  return report;
}

// The drop events that a reloaded page saw in its first seconds.
constexpr const char* kLeftovers = "return { drops: window.__dropsSeen };";

// Every page counts the drop events that reach it, from its start.
constexpr const char* kDropCounter =
    "window.__dropsSeen = 0; addEventListener('drop', () => { window.__dropsSeen += 1; }, true);";

void reload_then_report(fw::App& app, nlohmann::json report) {
  struct Pending {
    fw::App* app;
    nlohmann::json report;
    gulong handler = 0;
  };
  WebKitWebView* view = app.web_view("main");
  auto* pending = new Pending{&app, std::move(report)};
  pending->handler = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer p) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        g_signal_handler_disconnect(v, static_cast<Pending*>(p)->handler);
        held.reset();  // which cancels the old page's chooser, so that nothing holds a drop back
        g_timeout_add(1500, [](gpointer p) -> gboolean {
          std::shared_ptr<Pending> pending(static_cast<Pending*>(p));
          run_in_page(*pending->app, kLeftovers, [pending](const std::string& seen) {
            pending->report["reloaded"] = nlohmann::json::parse(seen, nullptr, false);
            pending->report["reloaded"]["choosers"] = choosers;
            finish(*pending->app, pending->report.dump());
          });
          return G_SOURCE_REMOVE;
        }, p);
      }),
      pending);
  webkit_web_view_reload(view);
}

// "at X Y": the centre on the screen of a rectangle in the page.
std::string screen_point(fw::App& app, const nlohmann::json& rect) {
  GtkWidget* view = GTK_WIDGET(app.web_view("main"));
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(view), &ox, &oy);
  GtkAllocation a;
  gtk_widget_get_allocation(view, &a);
  const double zoom = webkit_web_view_get_zoom_level(app.web_view("main"));
  const int x = ox + a.x + static_cast<int>((rect["x"].get<double>() + rect["w"].get<double>() / 2) * zoom);
  const int y = oy + a.y + static_cast<int>((rect["y"].get<double>() + rect["h"].get<double>() / 2) * zoom);
  return "at " + std::to_string(x) + " " + std::to_string(y);
}

void on_studio_ready(fw::App& app) {
  const Scenario& scenario = kScenarios.at(scenario_name);
  run_in_page(app, scenario.prepare, [&app, &scenario](const std::string& rect_json) {
    auto rect = nlohmann::json::parse(rect_json, nullptr, false);
    if (!rect.contains("x")) return finish(app, with_files(std::move(rect)).dump());
    const std::string before = resident_kib("VmRSS:");
    std::cout << screen_point(app, rect) << std::endl;
    if (rect.contains("to")) std::cout << screen_point(app, rect["to"]) << std::endl;
    run_in_page(app, scenario.outcome, [&app, &scenario, before](const std::string& seen) {
      auto report = nlohmann::json::parse(seen, nullptr, false);
      report["host"] = {{"rssBefore", before}, {"peak", resident_kib("VmHWM:")}};
      report["noticeLines"] = notice_lines(app);
      report["choosers"] = choosers;
      if (scenario.reload) return reload_then_report(app, std::move(report));
      if (scenario.after.empty()) return finish(app, report.dump());
      run_in_page(app, scenario.after, [&app, report](const std::string& later) mutable {
        report["after"] = nlohmann::json::parse(later, nullptr, false);
        report["after"]["chooserAsked"] = choosers > report["choosers"];
        finish(app, report.dump());
      });
    });
  });
}

// The block starts when the page gets to it, a moment after this order went out; the
// page keeps its start and end (milliseconds since the epoch) in `__busy`, then does
// what the scenario has for that moment.
constexpr const char* kBusy = R"JS(
  setTimeout(() => {
    const start = Date.now();
    while (Date.now() < start + 8000);
    window.__busy = { start, end: Date.now() };
    window.__whenFree?.();
  }, 0);
  return true;)JS";

gboolean on_busy_signal(gpointer app) {
  run_in_page(*static_cast<fw::App*>(app), kBusy, [](const std::string&) {});
  std::cout << "busy" << std::endl;
  return G_SOURCE_CONTINUE;
}

fw::Status setup(fw::App& app) {
  if (auto error = app::setup_main_window(app)) return error;
  g_unix_signal_add(SIGUSR1, on_busy_signal, &app);
  // After the host's own handler: a chooser that the host leaves alone is answered empty.
  g_signal_connect(app.web_view("main"), "run-file-chooser",
                   G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, gpointer) -> gboolean {
                     ++choosers;
                     if (kScenarios.at(scenario_name).reload && !held)
                       held.reset(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)));
                     else
                       webkit_file_chooser_request_cancel(request);
                     return TRUE;
                   }),
                   nullptr);
  WebKitUserScript* counter = webkit_user_script_new(kDropCounter, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(app.web_view("main")), counter);
  webkit_user_script_unref(counter);
  g_signal_connect(app.web_view("main"), "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                     static bool done = false;
                     const char* uri = webkit_web_view_get_uri(v);
                     if (done || event != WEBKIT_LOAD_FINISHED || !uri || !g_str_has_suffix(uri, "/sonnelo/index.html"))
                       return;
                     done = true;
                     // The studio's own start-up runs on; give it a moment to lay out.
                     g_timeout_add(800, [](gpointer app) -> gboolean {
                       on_studio_ready(*static_cast<fw::App*>(app));
                       return G_SOURCE_REMOVE;
                     }, data);
                   }),
                   &app);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !kScenarios.count(argv[1])) fw::fault("usage: drag_probe <scenario> [expected drops]");
  scenario_name = argv[1];
  if (argc > 2) expected_drops = std::atoi(argv[2]);
  static const relay::ClientConfig relay_config = relay::default_config();
  app::run_host(relay_config, setup);
}
