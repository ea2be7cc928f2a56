// Drags between the real window and other programs, played with xdotool under X
// (Xvfb in CI) and a window manager: files dropped in from a file manager, result
// rows dragged out to one.
#include "child_process.h"
#include "test_home.h"
#include "window_manager.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Point {
  int x = 0, y = 0;
};

std::optional<Point> point_of(const std::optional<std::string>& line) {
  Point p;
  if (!line || std::sscanf(line->c_str(), "at %d %d", &p.x, &p.y) != 2) return std::nullopt;
  return p;
}

std::string sha256_of(const std::string& bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

// A WAV file's bytes: a 44-byte header and `data` bytes of a pattern.
std::string wav_bytes(size_t data) {
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  std::string w = "RIFF" + le(static_cast<uint32_t>(36 + data), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                  le(16000, 4) + le(32000, 4) + le(2, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(data), 4);
  w.reserve(44 + data);
  for (size_t i = 0; i < data; ++i) w += static_cast<char>((i * 31 + i / 977) & 0xFF);
  return w;
}

long kib(const json& field) { return std::stol(field.get<std::string>()); }

class RealDrags : public WithWindowManager {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("sonnelo-drag-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_test_home(home_);
    fs::create_directories(home_ / "files");
  }
  void TearDown() override { remove_test_home(home_); }

  std::vector<std::string> env() const {
    return {"DISPLAY=" + std::string(g_getenv("DISPLAY")), "HOME=" + home_.string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(), "XDG_CONFIG_HOME=" + (home_ / "config").string(),
            "XDG_CACHE_HOME=" + (home_ / "cache").string(), "XDG_RUNTIME_DIR=" + home_.string(), "PATH=/usr/bin:/bin",
            std::string("XAUTHORITY=") + (g_getenv("XAUTHORITY") ? g_getenv("XAUTHORITY") : "")};
  }

  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = home_ / "files" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return uri(path);
  }
  static fs::path path_of(const json& uri) {
    gchar* p = g_filename_from_uri(uri.is_string() ? uri.get<std::string>().c_str() : "", nullptr, nullptr);
    fs::path path = p ? p : "";
    g_free(p);
    return path;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string uri(const fs::path& path) {
    gchar* u = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string s = u;
    g_free(u);
    return s;
  }

  // Presses on `from`, moves in steps to `to` and lets go there, as a user does; or,
  // when `cancel`, presses Escape there first.
  static void drag(Point from, Point to, bool cancel = false) {
    std::vector<std::string> args{"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y),
                                  "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
    for (int i = 1; i <= 20; ++i) {
      args.insert(args.end(), {"mousemove", std::to_string(from.x + (to.x - from.x) * i / 20),
                               std::to_string(from.y + (to.y - from.y) * i / 20), "sleep", "0.05"});
    }
    if (cancel) args.insert(args.end(), {"sleep", "0.4", "key", "Escape"});
    args.insert(args.end(), {"sleep", "0.4", "mouseup", "1"});
    std::vector<const gchar*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    gint status = 0;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0) << "xdotool failed";
  }

  // Runs a probe scenario that needs no drag to its end.
  void run_probe(const std::string& scenario) {
    ChildProcess probe({DRAG_PROBE, scenario}, env());
    EXPECT_EQ(probe.wait(60), 0);
  }

  // A file manager's window offering `uris`, below the ones already in `sources`, which
  // keep it open; where to drag from, once it shows.
  std::optional<Point> open_source(std::vector<std::unique_ptr<ChildProcess>>& sources,
                                   const std::vector<std::string>& uris) {
    std::vector<std::string> argv{DRAG_PEER, "source", "100", std::to_string(700 - 250 * static_cast<int>(sources.size()))};
    argv.insert(argv.end(), uris.begin(), uris.end());
    sources.push_back(std::make_unique<ChildProcess>(argv, env()));
    return point_of(sources.back()->line(20));
  }

  // Drops the files named by `uris` from a file manager's window onto the probe's target.
  json drop(const std::string& scenario, const std::vector<std::string>& uris) { return drops(scenario, {uris}, 1); }

  // Drags each list of files in turn from a file manager's window of its own onto the
  // probe's target; `expected` of them give the page a drop. The windows stay open until
  // the probe has reported: a file manager gone at the let-go sends no drop.
  json drops(const std::string& scenario, const std::vector<std::vector<std::string>>& drags, int expected) {
    ChildProcess probe({DRAG_PROBE, scenario, std::to_string(expected)}, env());
    auto target = point_of(probe.line(60));
    if (!target) return "the probe showed nothing to drop on";
    std::vector<std::unique_ptr<ChildProcess>> sources;
    for (size_t i = 0; i < drags.size(); ++i) {
      auto from = open_source(sources, drags[i]);
      if (!from) return "the file manager's window did not show";
      drag(*from, *target);
    }
    auto report = probe.line(60);
    EXPECT_EQ(probe.wait(30), 0);
    return json::parse(report.value_or(""), nullptr, false);
  }

  // Files dragged from a file manager's window of their own to the probe's target,
  // moved by an offset.
  struct Drop {
    std::vector<std::string> uris;
    Point offset;
  };

  // Makes each drop in turn, all while the page is blocked: the probe starts the block
  // on SIGUSR1 just before the first drag. The report adds when each drag let go.
  json drop_while_busy(const std::string& scenario, const std::vector<Drop>& drops) {
    ChildProcess probe({DRAG_PROBE, scenario, std::to_string(drops.size())}, env());
    auto target = point_of(probe.line(60));
    if (!target) return "the probe showed nothing to drop on";
    std::vector<std::unique_ptr<ChildProcess>> sources;
    std::vector<Point> from;
    for (const Drop& d : drops) {
      auto at = open_source(sources, d.uris);
      if (!at) return "the file manager's window did not show";
      from.push_back(*at);
    }
    ::kill(probe.pid(), SIGUSR1);
    if (probe.line(20) != "busy") return "the page did not get busy";
    json let_go = json::array();
    for (size_t i = 0; i < drops.size(); ++i) {
      drag(from[i], {target->x + drops[i].offset.x, target->y + drops[i].offset.y});
      let_go.push_back(g_get_real_time() / 1000);
    }
    auto report = json::parse(probe.line(60).value_or(""), nullptr, false);
    EXPECT_EQ(probe.wait(30), 0);
    if (report.is_object()) report["letGo"] = let_go;
    return report;
  }

  // Each drag let go while the page was blocked, or the test proves nothing.
  static void expect_let_go_while_busy(const json& report) {
    ASSERT_TRUE(report.contains("busy") && report["busy"].is_object()) << report.dump();
    for (const auto& at : report["letGo"]) {
      EXPECT_GT(at.get<double>(), report["busy"]["start"].get<double>());
      EXPECT_LT(at.get<double>(), report["busy"]["end"].get<double>());
    }
  }

  fs::path home_;
};

TEST_F(RealDrags, DroppedFilesReachTheZoneUnderThePointerAsFiles) {
  const std::string small = wav_bytes(96000);
  const std::string big = wav_bytes(50 * 1024 * 1024);  // a long recording
  fs::create_directories(home_ / "files/Ordner");
  const auto report = drop("drop-fixture", {file("Aufnahme eins Ä.wav", small), uri(home_ / "files/Ordner"),
                                            uri(home_ / "files/fehlt.wav"), file("Interview.WAV", big)});
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  ASSERT_EQ(report["drops"].size(), 1u) << "one drop for all the files";
  const json& d = report["drops"][0];
  EXPECT_EQ(d["target"], true);
  ASSERT_EQ(d["files"].size(), 2u) << "the folder and the missing file are left out: " << d.dump();
  EXPECT_EQ(d["files"][0]["name"], "Aufnahme eins Ä.wav");
  // The type is the one the engine gives a chosen file.
  EXPECT_EQ(d["files"][0]["type"].get<std::string>().rfind("audio/", 0), 0u) << d["files"][0]["type"];
  EXPECT_EQ(d["files"][0]["size"], small.size());
  EXPECT_EQ(d["files"][0]["sha256"], sha256_of(small));
  EXPECT_GT(d["files"][0]["modified"].get<double>(), 0);
  EXPECT_EQ(d["files"][1]["name"], "Interview.WAV");
  EXPECT_EQ(d["files"][1]["type"], d["files"][0]["type"]);
  EXPECT_EQ(d["files"][1]["size"], big.size());
  EXPECT_EQ(d["files"][1]["sha256"], sha256_of(big));
  EXPECT_EQ(report["after"], json({{"answer", "cancel"}, {"files", 0}, {"chooserAsked", true}})) << "the files were for that drop only";
  // Read from the file as the page reads it: the host's memory never held the recording.
  EXPECT_LT(kib(report["host"]["peak"]) - kib(report["host"]["rssBefore"]), 20 * 1024) << report["host"].dump();
}

// The engine's file chooser reads the paths it is given as addresses; names that mean
// something in an address, or are no UTF-8 at all, still reach the page as the files
// dropped, in one drop.
TEST_F(RealDrags, EveryDroppedFileArrivesUnderItsOwnNameWithItsOwnBytes) {
  struct Case {
    std::string name;  // on disk
    std::string shown;  // as the page names it
  };
  const std::vector<Case> cases = {
      {"Take%201.wav", "Take%201.wav"},
      {"..%2Fgeheim.txt", "..%2Fgeheim.txt"},
      {"Aufnahme \xff\xfe.wav", "Aufnahme \uFFFD\uFFFD.wav"},
      {"Zeile\nzwei.wav", "Zeile\nzwei.wav"},
      {"-rf.wav", "-rf.wav"},
      {"%41#x?y.wav", "%41#x?y.wav"},
      {"Interview%20Teil%201.wav", "Interview%20Teil%201.wav"},
      {std::string(251, 'a') + ".wav", std::string(251, 'a') + ".wav"},
      {"Einfach.wav", "Einfach.wav"},
  };
  // What a misread name would reach instead: "Take 1.wav" beside the first, and
  // "geheim.txt" in the folder above.
  file("Take 1.wav", "nicht diese Aufnahme");
  file("geheim.txt", "nicht diese Datei");
  fs::create_directories(home_ / "files/Ordner");
  std::vector<std::string> uris, bytes;
  for (size_t i = 0; i < cases.size(); ++i) {
    bytes.push_back(wav_bytes(1000 + 517 * i));
    std::ofstream(home_ / "files/Ordner" / cases[i].name, std::ios::binary) << bytes.back();
    uris.push_back(uri(home_ / "files/Ordner" / cases[i].name));
  }
  const auto report = drop("drop-fixture", uris);
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  ASSERT_EQ(report["drops"].size(), 1u) << "one drop for all the files: " << report.dump();
  const json& files = report["drops"][0]["files"];
  ASSERT_EQ(files.size(), cases.size()) << files.dump();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].shown);
    EXPECT_EQ(files[i]["name"], cases[i].shown);
    EXPECT_EQ(files[i]["sha256"], sha256_of(bytes[i]));
  }
}

TEST_F(RealDrags, DropsWhileThePageIsBusyEachArriveInTheirOwnEventWhenThePageGetsToThem) {
  const std::string first = wav_bytes(96000);
  const std::string second = wav_bytes(20 * 1024 * 1024);
  const std::string third = wav_bytes(32000);
  const auto report = drop_while_busy(
      "drop-fixture", {{{file("Erste.wav", first)}, {-120, -80}},
                       {{file("Zweite.wav", second), file("Dritte.wav", third)}, {120, 80}}});
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  expect_let_go_while_busy(report);
  ASSERT_EQ(report["drops"].size(), 2u) << report.dump();
  const json& a = report["drops"][0];
  const json& b = report["drops"][1];
  ASSERT_EQ(a["files"].size(), 1u) << a.dump();
  EXPECT_EQ(a["files"][0]["name"], "Erste.wav");
  EXPECT_EQ(a["files"][0]["sha256"], sha256_of(first));
  ASSERT_EQ(b["files"].size(), 2u) << b.dump();
  EXPECT_EQ(b["files"][0]["name"], "Zweite.wav");
  EXPECT_EQ(b["files"][0]["sha256"], sha256_of(second));
  EXPECT_EQ(b["files"][1]["name"], "Dritte.wav");
  EXPECT_EQ(b["files"][1]["sha256"], sha256_of(third));
  EXPECT_TRUE(a["target"] == true && b["target"] == true);
  EXPECT_LT(a["x"].get<double>(), b["x"].get<double>()) << "each at its own point";
  EXPECT_LT(a["y"].get<double>(), b["y"].get<double>());
  EXPECT_EQ(report["choosers"], 0) << "a drop never leaves a file dialog to the engine";
  EXPECT_EQ(report["after"], json({{"answer", "cancel"}, {"files", 0}, {"chooserAsked", true}})) << "the files were for those drops only";
}

TEST_F(RealDrags, TheUsersOwnFileInputGetsTheUsualChooserWhileADropWaits) {
  const std::string bytes = wav_bytes(96000);
  const auto report = drop_while_busy("drop-own-input", {{{file("Aufnahme.wav", bytes)}, {0, 0}}});
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  expect_let_go_while_busy(report);
  EXPECT_EQ(report["choosers"], 1) << "the page's own input went to the usual chooser";
  EXPECT_EQ(report["own"], 0);
  ASSERT_EQ(report["drops"].size(), 1u) << report.dump();
  ASSERT_EQ(report["drops"][0]["files"].size(), 1u);
  EXPECT_EQ(report["drops"][0]["files"][0]["sha256"], sha256_of(bytes));
}

// Only the drop whose turn it is gets files, and only through the input the host made
// for it: a chooser asked for under any other drop's name is refused.
TEST_F(RealDrags, AChooserUnderADropsNameThatIsNotTheOneWaitingGetsNoFiles) {
  const std::string first = wav_bytes(96000), second = wav_bytes(32000);
  const auto report = drop_while_busy("drop-forged", {{{file("Erste.wav", first)}, {-120, -80}},
                                                      {{file("Zweite.wav", second)}, {120, 80}}});
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  expect_let_go_while_busy(report);
  EXPECT_EQ(report["forged"], json({{"answered", true}, {"answer", "cancel"}, {"files", 0}})) << report.dump();
  ASSERT_EQ(report["drops"].size(), 2u) << report.dump();
  ASSERT_EQ(report["drops"][0]["files"].size(), 1u);
  EXPECT_EQ(report["drops"][0]["files"][0]["sha256"], sha256_of(first));
  ASSERT_EQ(report["drops"][1]["files"].size(), 1u);
  EXPECT_EQ(report["drops"][1]["files"][0]["sha256"], sha256_of(second));
  EXPECT_EQ(report["choosers"], 0) << "nor did it open a file dialog";
}

TEST_F(RealDrags, ADropStillWaitingWhenThePageReloadsGoesWithThatPage) {
  const auto report = drop_while_busy("drop-reload", {{{file("Aufnahme.wav", wav_bytes(96000))}, {0, 0}}});
  ASSERT_TRUE(report.contains("reloaded")) << report.dump();
  expect_let_go_while_busy(report);
  EXPECT_EQ(report["waiting"], true) << report.dump();
  EXPECT_EQ(report["drops"], json::array()) << "the page's own open chooser held the drop back";
  EXPECT_EQ(report["reloaded"], json({{"drops", 0}, {"choosers", 1}})) << "the new page never got the drop";
}

// Drops are handed over in order: once a later drop has come, an earlier one that was
// to give nothing has given nothing.
TEST_F(RealDrags, AFolderOrAMissingFileIsIgnoredWithoutAWord) {
  fs::create_directories(home_ / "files/Ordner");
  const std::string later = wav_bytes(32000);
  const auto report =
      drops("drop-fixture", {{uri(home_ / "files/Ordner"), uri(home_ / "files/fehlt.wav")}, {file("Danach.wav", later)}}, 1);
  ASSERT_TRUE(report.contains("drops")) << report.dump();
  ASSERT_EQ(report["drops"].size(), 1u) << "only the later drop gives the page files: " << report.dump();
  ASSERT_EQ(report["drops"][0]["files"].size(), 1u) << report.dump();
  EXPECT_EQ(report["drops"][0]["files"][0]["sha256"], sha256_of(later));
}

TEST_F(RealDrags, ARecordingDroppedOnSpeechToSpeechIsTaken) {
  run_probe("store-key");  // so the studio shows its views, not the setup screen
  const auto report = drop("drop-sts", {file("Probe Aufnahme.wav", wav_bytes(96000))});  // 3 s at 16 kHz
  EXPECT_EQ(report["info"], "Probe Aufnahme.wav · 0,1 MB · 0:03 min") << report.dump();
  EXPECT_EQ(report["messages"], json::array());
  EXPECT_EQ(report["over"], false);
}

TEST_F(RealDrags, AFolderOrAMissingFileOnSpeechToSpeechIsIgnoredWithoutAWord) {
  run_probe("store-key");
  fs::create_directories(home_ / "files/Ordner");
  const auto report = drops("drop-sts", {{uri(home_ / "files/Ordner"), uri(home_ / "files/fehlt.wav")},
                                         {file("Danach.wav", wav_bytes(96000))}}, 1);
  EXPECT_EQ(report["info"], "Danach.wav · 0,1 MB · 0:03 min") << "the later drop came: " << report.dump();
  EXPECT_EQ(report["messages"], json::array()) << "no word at any time";
  EXPECT_EQ(report["over"], false);
}

TEST_F(RealDrags, RecordingsDroppedOnCloningJoinItsList) {
  run_probe("store-key");
  fs::create_directories(home_ / "files/Ordner");
  const auto report = drop("drop-clone", {file("Stimme 1.wav", wav_bytes(160000)), uri(home_ / "files/Ordner"),
                                          file("Stimme 2.wav", wav_bytes(32000))});
  EXPECT_EQ(report["list"], json({"Stimme 1.wav · 0,2 MB", "Stimme 2.wav · 0,0 MB"})) << report.dump();
  EXPECT_EQ(report["message"], "");
  EXPECT_EQ(report["over"], false);
}

TEST_F(RealDrags, AResultRowDragsOutAsARealFileThatStaysWhileAnUndraggedOneGoes) {
  run_probe("store-key");  // so the studio shows its views, not the setup screen
  ChildProcess probe({DRAG_PROBE, "drag-out"}, env());
  auto row = point_of(probe.line(60));
  ASSERT_TRUE(row) << "the probe showed no result row";
  ChildProcess target({DRAG_PEER, "target", "40", "820"}, env());
  auto to = point_of(target.line(20));
  ASSERT_TRUE(to) << "the file manager's window did not show";
  drag(*row, *to);
  auto received = json::parse(target.line(30).value_or(""), nullptr, false);
  EXPECT_EQ(target.line(5), "done") << "one file";
  auto report = json::parse(probe.line(60).value_or(""), nullptr, false);
  EXPECT_EQ(probe.wait(30), 0);
  ASSERT_TRUE(report.contains("made")) << report.dump();
  EXPECT_EQ(report["ended"], true);
  EXPECT_EQ(received["address"], report["offered"]) << "the drop target got the page's list";
  EXPECT_EQ(received["name"], "Sonnelo_Erzahler_Hallo_aus_dem_Test_der_01.wav");
  EXPECT_EQ(received["size"], report["made"]["size"]);
  EXPECT_EQ(received["sha256"], report["made"]["sha256"]) << "the row's bytes, unchanged";
  EXPECT_EQ(report["forged"], json({403, 403})) << "a page request without the bridge's key writes nothing";
  EXPECT_EQ(report["refused"], json({400, 400, 400, 400, 500})) << "only the page's own blobs, into a valid slot";
  // The program has ended: a video editor that linked the file still finds it.
  const fs::path dragged = path_of(received["address"]);
  ASSERT_EQ(dragged.parent_path().parent_path().parent_path(), home_ / "data/de.ferrowind.sonnelo/drag-out");
  EXPECT_EQ(sha256_of(read(dragged)), report["made"]["sha256"]);
  const fs::path left = path_of(report["left"]);
  EXPECT_EQ(left.filename(), "Sonnelo_Erzahler_Diese_Zeile_bleibt_liegen_02.wav");
  EXPECT_FALSE(fs::exists(left)) << "the row never dragged took its file with it";
  EXPECT_FALSE(fs::exists(left.parent_path()));
  // The engine copied the rows' files as downloads of their own, which the user's
  // downloads never saw: no notice, no file (the download folder falls back to the home
  // folder here).
  EXPECT_EQ(report["noticeLines"], 0);
  EXPECT_FALSE(fs::exists(home_ / "Downloads"));
  for (const auto& entry : fs::directory_iterator(home_)) EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

// The view is a drop target for its own drags too, and the engine asks it for the
// row's addresses as soon as the drag enters; only a drop in another program keeps the
// file, and the page's own zones are no place to drop a result.
TEST_F(RealDrags, ARowDraggedWithinTheWindowIsNeitherTakenNorKept) {
  run_probe("store-key");
  const fs::path folder = home_ / "data/de.ferrowind.sonnelo/drag-out";
  const auto entries = [&folder] {
    std::set<fs::path> found;
    if (fs::exists(folder))
      for (const auto& entry : fs::recursive_directory_iterator(folder)) found.insert(entry.path());
    return found;
  };
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled with Escape over the zone" : "let go over the zone");
    const auto before = entries();
    ChildProcess probe({DRAG_PROBE, "drag-within"}, env());
    auto row = point_of(probe.line(60));
    auto zone = point_of(probe.line(5));
    ASSERT_TRUE(row && zone) << "the probe showed no row and zone";
    ASSERT_NE(entries(), before) << "the row's file is made";
    drag(*row, *zone, cancel);
    auto report = json::parse(probe.line(60).value_or(""), nullptr, false);
    EXPECT_EQ(probe.wait(30), 0);
    EXPECT_EQ(report["ended"], true) << report.dump();
    EXPECT_EQ(report["info"], "") << "the zone took the row's own file";
    EXPECT_EQ(report["message"], "");
    EXPECT_EQ(entries(), before) << "the row's file stayed though it never left the window";
  }
}

// Some programs ask for a drag's addresses while it passes over them; that alone
// does not make them keep the file.
TEST_F(RealDrags, ARowShownToAnotherProgramButNotDroppedThereGoesWithTheProgram) {
  run_probe("store-key");
  ChildProcess probe({DRAG_PROBE, "drag-out"}, env());
  auto row = point_of(probe.line(60));
  ASSERT_TRUE(row) << "the probe showed no result row";
  ChildProcess peer({DRAG_PEER, "peek", "40", "820"}, env());
  auto to = point_of(peer.line(20));
  ASSERT_TRUE(to) << "the other program's window did not show";
  drag(*row, *to, true);
  auto shown = json::parse(peer.line(30).value_or(""), nullptr, false);
  EXPECT_EQ(peer.line(5), "shown");
  auto report = json::parse(probe.line(60).value_or(""), nullptr, false);
  EXPECT_EQ(probe.wait(30), 0);
  ASSERT_TRUE(report.contains("offered")) << report.dump();
  EXPECT_EQ(shown["address"], report["offered"]) << "the other program was shown the row's file";
  EXPECT_FALSE(fs::exists(path_of(report["offered"]))) << "the file stayed though the drag was cancelled";
  EXPECT_TRUE(fs::is_empty(home_ / "data/de.ferrowind.sonnelo/drag-out"));
}

TEST_F(RealDrags, ARowsFileIsTheRowsAudioByteForByteAtSizesAroundItsBlobsPartEdges) {
  ChildProcess probe({DRAG_PROBE, "drag-out-sizes"}, env());
  auto report = json::parse(probe.line(120).value_or(""), nullptr, false);
  EXPECT_EQ(probe.wait(30), 0);
  ASSERT_TRUE(report.contains("rows")) << report.dump();
  ASSERT_EQ(report["rows"].size(), 6u);
  for (const json& row : report["rows"]) {
    SCOPED_TRACE(row["size"].dump());
    ASSERT_TRUE(row.contains("file")) << row.dump();
    EXPECT_EQ(fs::path(row["file"]["path"].get<std::string>()).filename().string(), row["name"]) << "offered under its own name only";
    EXPECT_EQ(row["file"]["size"], row["size"]);
    EXPECT_EQ(row["file"]["sha256"], row["sha256"]);
  }
}

// The page makes each row's object URL known to the engine one way and the host has the
// engine copy it another way: a copy that asks before the URL is known there fails, and
// its row never offers a file.
TEST_F(RealDrags, EveryRowOfASessionOffersItsFile) {
  ChildProcess probe({DRAG_PROBE, "drag-out-rows"}, env());
  auto report = json::parse(probe.line(60).value_or(""), nullptr, false);
  EXPECT_EQ(probe.wait(30), 0);
  ASSERT_TRUE(report.contains("made")) << report.dump();
  EXPECT_EQ(report["made"], 40);
  EXPECT_EQ(report["notOffered"], json::array()) << "these rows' files never came";
}

// As in sandboxes that give each instance its own PID namespace over one data folder:
// both instances see themselves as process 1.
TEST_F(RealDrags, InstancesThatShareAProcessIdKeepApartAndLeaveEachOthersFilesAlone) {
  run_probe("store-key");
  const fs::path folder = home_ / "data/de.ferrowind.sonnelo/drag-out";
  const auto files = [&folder] {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".wav") found.insert(entry.path());
    return found;
  };
  const std::vector<std::string> argv{"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--kill-child", DRAG_PROBE,
                                      "drag-out"};
  ChildProcess first(argv, env());
  ASSERT_TRUE(point_of(first.line(60))) << "the first instance showed no rows";  // both rows' files are complete
  const auto firsts = files();
  ASSERT_EQ(firsts.size(), 2u);
  ChildProcess second(argv, env());
  ASSERT_TRUE(point_of(second.line(60))) << "the second instance showed no rows";
  const auto both = files();
  EXPECT_EQ(both.size(), 4u);
  for (const fs::path& file : firsts) EXPECT_TRUE(both.count(file)) << file << ": the second instance took it";
  std::set<fs::path> instances;
  for (const fs::path& file : both) instances.insert(file.parent_path().parent_path());
  EXPECT_EQ(instances.size(), 2u) << "each instance has a folder of its own";
}

TEST_F(RealDrags, UndraggedFilesGoAlsoWhenTheProgramIsAskedToEnd) {
  run_probe("store-key");
  ChildProcess probe({DRAG_PROBE, "drag-out"}, env());
  ASSERT_TRUE(point_of(probe.line(60))) << "the probe showed no result row";  // both rows' files are complete
  const fs::path folder = home_ / "data/de.ferrowind.sonnelo/drag-out";
  ASSERT_FALSE(fs::is_empty(folder));
  ::kill(probe.pid(), SIGTERM);  // as at a logout
  EXPECT_EQ(probe.wait(30), 0);
  EXPECT_TRUE(fs::is_empty(folder)) << "neither the files nor the instance's folder and lock";
}

}  // namespace
