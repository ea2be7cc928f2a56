// The studio end to end in the real window: its requests to the services reach the
// loopback fakes (tests/fakes/loopback.mjs) through the probe's proxy seam, and runs,
// playback and saving are played with real clicks (tests/host/scenarios).
#include "real_window.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kScenarios = SCENARIO_DIR;
const std::string kKey = "sk_bench0123456789abcdef0123456789abcdef0123456789ab";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string sha256(const std::string& bytes) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out = hex;
  g_free(hex);
  return out;
}

// Channels, rate and bits of a WAV file's header.
json wav_format(const std::string& b) {
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return nullptr;
  auto u16 = [&](size_t at) { return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8; };
  return {{"channels", u16(22)}, {"rate", u16(24) | u16(26) << 16}, {"bits", u16(34)}};
}

class StudioRun : public real_window::RealWindow {
 protected:
  void SetUp() override {
    RealWindow::SetUp();
    downloads_ = home_ / "Downloads-here";
    fs::create_directories(downloads_);
    std::ofstream(home_ / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    start_fakes();
  }
  void TearDown() override {
    if (fakes_ > 0) {
      kill(fakes_, SIGTERM);
      waitpid(fakes_, nullptr, 0);
    }
    RealWindow::TearDown();
  }

  // Models capped at 200 characters a request, so that three long sentences make three chunks.
  void start_fakes() {
    const fs::path dir = home_ / "fakes";
    fs::create_directories(dir);
    const std::string d = dir.string();
    const gchar* argv[] = {NODE_EXECUTABLE, LOOPBACK_FAKES, d.c_str(), "--tier", "pro", "--max-chars", "200", nullptr};
    gint out = -1;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &fakes_, nullptr, &out, nullptr, &error))
        << (error ? error->message : "");
    FILE* lines = fdopen(out, "r");
    char line[1024] = "";
    const bool got = fgets(line, sizeof line, lines) != nullptr;
    fclose(lines);
    ASSERT_TRUE(got) << "the loopback fakes did not start";
    ready_ = json::parse(line, nullptr, false);
    ASSERT_TRUE(ready_.contains("port")) << line;
    log_ = dir / "requests.jsonl";
  }

  // The probe's arguments: the scenarios' kit and file, and the fakes' certificate trusted for
  // every host they stand in for but `untrusted`.
  std::vector<std::string> args(const std::string& script, const std::string& untrusted = "") {
    std::string hosts;
    for (const auto& h : ready_["hosts"]) {
      if (h != untrusted) hosts += (hosts.empty() ? "" : ",") + h.get<std::string>();
    }
    return {"studio", "--script", kScenarios + "/kit.js", "--script", kScenarios + "/" + script,
            "--proxy", "http://127.0.0.1:" + std::to_string(ready_["port"].get<int>()),
            "--cert", ready_["cert"].get<std::string>(), "--hosts", hosts};
  }

  std::vector<json> requests() {
    std::vector<json> all;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) all.push_back(json::parse(line));
    return all;
  }

  GPid fakes_ = 0;
  json ready_;
  fs::path log_, downloads_;
};

TEST_F(StudioRun, RunsPlaysAndSavesAgainstTheServicesFromThePrivateOrigin) {
  auto seeded = probe(args("seed-studio.js"));
  ASSERT_EQ(seeded.exit_code, 0) << seeded.err;
  fs::remove(log_);  // only the start-up with the stored key counts below
  auto run = probe(args("studio-run.js"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_FALSE(p.contains("probeError")) << p.dump();

  // Start-up with the stored key: balance, models and own voices, then a voice chosen
  // in the voices view with a click.
  EXPECT_EQ(p["start"]["balance"].get<std::string>().rfind("108.500 von 121.000 Credits übrig", 0), 0u) << p["start"];
  EXPECT_EQ(p["start"]["balanceTitle"], "Guthaben · Tarif pro");
  EXPECT_EQ(p["start"]["fx"], 0.9234);
  EXPECT_EQ(p["start"]["models"], json({"eleven_v3", "eleven_multilingual_v2", "eleven_flash_v2_5"}));
  EXPECT_EQ(p["start"]["voices"], json({"Anna", "Bernd", "Meine Stimme"}));
  EXPECT_EQ(p["start"]["voice"], "Meine Stimme");  // a new user's default: their own voice
  EXPECT_EQ(p["keyChecks"], json({{"elevenlabs", true}, {"openai", true}, {"openaiRefused", false}}));
  EXPECT_EQ(p["chosen"], json({{"rows", 3}, {"voice", "Anna"}, {"shown", "Anna"}, {"stored", "vAnnaDe01"}}));

  // The one-chunk MP3 run: confirmed, its row drawn and played to the end.
  const json& mp3 = p["mp3"];
  EXPECT_EQ(mp3["what"], "Anna · Eleven Multilingual v2 · 144 Zeichen · MP3");
  EXPECT_EQ(mp3["msg"], "✓ Fertig");
  EXPECT_EQ(mp3["row"]["title"],
            "Hallo aus dem echten Fenster. Dieser Satz macht die Aufnahme so lang, dass man ihr beim Sp …");
  EXPECT_EQ(mp3["row"]["facts"], "Anna · Eleven Multilingual v2 · 1,8 s · MP3 192 kbit/s");
  EXPECT_EQ(mp3["row"]["buttons"], json({"MP3", "WAV"}));
  EXPECT_GT(mp3["row"]["wave"]["drawn"].get<int>(), 1000);
  EXPECT_EQ(mp3["row"]["wave"]["played"], 0);
  // Played: the waveform showed the progress, and at the end all of it is light again;
  // a click on it at three quarters seeks there and leaves the row paused.
  EXPECT_EQ(mp3["played"], json({{"pressed", true}, {"moved", true}, {"progressDrawn", true}, {"ended", true},
                                 {"elements", 1}, {"src", "blob:"}, {"backAtStart", true}, {"label", "Abspielen"},
                                 {"wave", 0}}));
  EXPECT_EQ(mp3["seek"], json({{"paused", true}, {"at", 0.75}, {"elements", 1}}));

  // The three-chunk WAV run: parts decoded by the engine and joined.
  const json& wav = p["wav"];
  EXPECT_EQ(wav["what"], "Anna · Eleven Multilingual v2 · 353 Zeichen · 3 Stücke · WAV");
  EXPECT_EQ(wav["msg"], "✓ Fertig");
  EXPECT_EQ(wav["chunks"], json({"Voiceover wird erzeugt … Stück 1 von 3", "Voiceover wird erzeugt … Stück 2 von 3",
                                 "Voiceover wird erzeugt … Stück 3 von 3"}));
  EXPECT_EQ(wav["row"]["facts"], "Anna · Eleven Multilingual v2 · 4,5 s · WAV 48 kHz");
  EXPECT_EQ(wav["row"]["buttons"], json({"WAV"}));
  EXPECT_GT(wav["row"]["wave"]["drawn"].get<int>(), 1000);
  EXPECT_EQ(wav["downloads"], json({{"started", 3}, {"finished", 3}, {"failed", 0}}));
  // Written by the WAV workers where the machine has cores for them, byte for byte as
  // the page alone writes it.
  if (wav["workers"]["cores"].get<int>() > 2) {
    EXPECT_GE(wav["workers"]["made"].get<int>(), 2) << wav["workers"];
  }
  EXPECT_EQ(wav["workers"]["sameAsPageAlone"], true) << wav["workers"];

  // Saved into the download folder byte for byte as the page made them; the MP3 is the
  // service's answer itself.
  const json& made = p["made"];
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(p["saved"].size(), 3u);
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(downloads_)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"Sonnelo_Anna_Hallo_aus_dem_echten_Fenster_01.mp3",
                                          "Sonnelo_Anna_Hallo_aus_dem_echten_Fenster_01.wav",
                                          "Sonnelo_Anna_Das_ist_der_Satz_Nummer_02.wav"}));
  for (const auto& s : p["saved"]) {
    const std::string bytes = read_bytes(downloads_ / s["name"].get<std::string>());
    EXPECT_EQ(bytes.size(), s["size"].get<size_t>()) << s["name"];
    EXPECT_EQ(sha256(bytes), s["sha256"]) << s["name"];
  }
  EXPECT_EQ(p["saved"][0]["sha256"], made[0]["sha256"]);
  EXPECT_EQ(p["saved"][2]["sha256"], made[1]["sha256"]);
  EXPECT_EQ(wav_format(read_bytes(downloads_ / "Sonnelo_Anna_Hallo_aus_dem_echten_Fenster_01.wav")),
            json({{"channels", 1}, {"rate", p["wav"]["contextRate"]}, {"bits", 24}}));
  EXPECT_EQ(wav_format(read_bytes(downloads_ / "Sonnelo_Anna_Das_ist_der_Satz_Nummer_02.wav")),
            json({{"channels", 1}, {"rate", 48000}, {"bits", 24}}));

  // What the fakes saw: every request from the private origin, with the preflight for
  // the key header, and nothing that tried to leave for another host.
  std::vector<std::string> speech;
  std::string mp3_answer;
  bool preflight = false;
  for (const auto& r : requests()) {
    ASSERT_FALSE(r.contains("refused")) << r.dump();
    EXPECT_EQ(r["headers"].value("origin", ""), "sonnelo://app.localhost") << r["method"] << " " << r["path"];
    if (r["method"] == "OPTIONS") {
      preflight |= r["host"] == "api.elevenlabs.io" && r["status"] == 204 &&
                   r["headers"].value("access-control-request-headers", "").find("xi-api-key") != std::string::npos;
      continue;
    }
    if (r["host"] == "api.elevenlabs.io") {
      EXPECT_EQ(r["headers"].value("xi-api-key", ""), kKey) << r["path"];
    }
    if (r["path"] == "/v1/text-to-speech/vAnnaDe01") {
      EXPECT_EQ(r["status"], 200);
      speech.push_back(r["query"].value("output_format", ""));
      if (speech.size() == 1) mp3_answer = r["sha256"];
    }
  }
  EXPECT_TRUE(preflight);
  EXPECT_EQ(speech, (std::vector<std::string>{"mp3_44100_192", "wav_48000", "wav_48000", "wav_48000"}));
  EXPECT_EQ(mp3_answer, made[0]["sha256"]);
}

// The engine checks the services' certificates itself: with the fakes' certificate not
// trusted for the speech service, nothing reaches it, and the page names the lost
// connection (the engine's network error reads "Load failed").
TEST_F(StudioRun, AServiceWithACertificateNobodyVouchesForGetsNoRequest) {
  ASSERT_EQ(probe(args("seed-studio.js")).exit_code, 0);
  fs::remove(log_);
  auto run = probe(args("no-connection.js", "api.elevenlabs.io"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.report["page"], json({{"msg", "Keine Verbindung zu ElevenLabs (bitte Internet prüfen)."},
                                      {"cls", "msg err"}, {"balanceHidden", true}, {"fx", 0.9234},
                                      {"raw", "Load failed"}}));
  int exchange = 0;
  for (const auto& r : requests()) {
    EXPECT_NE(r.value("host", ""), "api.elevenlabs.io") << r.dump();
    exchange += r.value("host", "") == "api.frankfurter.dev";
  }
  EXPECT_GT(exchange, 0);  // the road itself works
}

// The voice tools in the real window: a recording the engine measures and uploads as a
// form, a design proposal played and saved, a voice cloned from two recordings; drops
// are played as the page's drop event with files of the engine's own DataTransfer.
TEST_F(StudioRun, ConvertsDesignsAndClonesVoicesFromThePrivateOrigin) {
  ASSERT_EQ(probe(args("seed-studio.js")).exit_code, 0);
  fs::remove(log_);
  auto run = probe(args("voice-tools.js"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_FALSE(p.contains("probeError")) << p.dump();

  EXPECT_EQ(p["sts"], json({{"taken", "aufnahme.wav"}, {"info", "aufnahme.wav · 1,4 MB · 1:30 min"},
                            {"cost", "Kosten: ca. 0,23 € · ≈ 1.500 Credits (Schätzung nach Länge)"},
                            {"what", "aufnahme.wav → Meine Stimme · Eleven Multilingual v2 (STS) · WAV"},
                            {"msg", "✓ Fertig"},
                            {"row", {"aufnahme", "Meine Stimme · Eleven Multilingual v2 (STS) · 0,4 s · WAV 48 kHz"}}}));
  EXPECT_EQ(p["design"], json({{"textDisabled", true},
                               {"what", "Voice Design · 3 Vorschläge · Voice Design · Multilingual v2"},
                               {"msg", "✓ Drei Vorschläge – anhören und den besten speichern."},
                               {"rows", 3}, {"sample", true}, {"played", true}, {"proposed", "Tiefe"},
                               {"saved", {{"msg", "✓ „Tiefe“ gespeichert und ausgewählt."}, {"voice", "Tiefe"},
                                          {"first", "Tiefe"}, {"stored", true}}}}));
  EXPECT_EQ(p["clone"], json({{"listed", {"eins.wav", "zwei.wav"}},
                              {"msg", "✓ „Geklont im Fenster“ ist fertig und ausgewählt. Unter „Sprechen“ direkt ausprobieren."},
                              {"voice", "Geklont im Fenster"}, {"first", "Geklont im Fenster"}, {"left", 0}}));

  // The uploads left as forms of the engine's making and were taken by the fakes.
  std::vector<std::string> posts;
  for (const auto& r : requests()) {
    if (r.value("method", "") != "POST") continue;
    EXPECT_EQ(r["status"], 200) << r["path"];
    const std::string type = r["headers"].value("content-type", "");
    posts.push_back(r["path"].get<std::string>() + " " + type.substr(0, type.find(';')));
  }
  EXPECT_EQ(posts, (std::vector<std::string>{"/v1/speech-to-speech/vClone03 multipart/form-data",
                                             "/v1/text-to-voice/design application/json",
                                             "/v1/text-to-voice application/json",
                                             "/v1/voices/add multipart/form-data"}));
}

}  // namespace
