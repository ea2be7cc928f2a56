// The real window under X (Xvfb in CI), driven through the window probe.
#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_file_manager.h"
#include "portal.h"
#include "real_window.h"
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using real_window::RealWindow;

bool has_render_node() {
  std::error_code error;
  for (fs::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return false;
}

TEST_F(RealWindow, OpensTheStudioMaximizedOnItsPrivateOrigin) {
  auto run = probe({"start"});
  ASSERT_EQ(run.exit_code, 0) << run.err;  // closing the window ends the process with 0
  const json& n = run.report["native"];
  const json& p = run.report["page"];
  EXPECT_EQ(n["title"], "Sonnelo");
  EXPECT_EQ(n["maximized"], true);
  EXPECT_EQ(n["backgroundBeforeLoad"], json({28, 28, 30, 255}));
  EXPECT_EQ(n["windowBackground"], json({28, 28, 30, 255}));
  EXPECT_EQ(n["paintsInSoftware"], !has_render_node()) << "a machine without a GPU paints in software";
  EXPECT_EQ(n["engineSwitchedToSoftware"], !has_render_node()) << "and tells the engine so before it starts";
  EXPECT_EQ(p["href"], "sonnelo://app.localhost/sonnelo/index.html");
  EXPECT_EQ(p["origin"], "sonnelo://app.localhost");
  EXPECT_EQ(p["secure"], true);
  EXPECT_EQ(p["bridge"], "object");
  EXPECT_EQ(p["desktopScript"], true);
  EXPECT_EQ(p["frameBridge"], "undefined");
  EXPECT_EQ(p["frameDesktopScript"], false);
  EXPECT_EQ(p["fetchStatus"], 200);
  EXPECT_EQ(p["fetchType"], "application/json");
  EXPECT_EQ(p["edition"], "Linux · 1.0.0");
  EXPECT_EQ(p["version"], "Version 1.0.0 · Linux");
  EXPECT_EQ(p["encodedSlash"], true);
  EXPECT_EQ(p["encodedDot"], true);
}

TEST_F(RealWindow, AFailingSetupHookEndsWithCode7) {
  auto run = probe({"setup-fails"});
  EXPECT_EQ(run.exit_code, 7);
  EXPECT_NE(run.err.find("the setup hook failed: window: a window labelled \"main\" exists already"), std::string::npos) << run.err;
}

TEST_F(RealWindow, RestoresTo1440x900AndKeepsTheMinimum) {
  fs::create_directories(fs::path(ARTIFACTS));
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // so the picture shows the studio, not the setup screen
  auto restored = probe({"restore", "--out", std::string(ARTIFACTS) + "/host-studio-1440x900.png"});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(restored.report["native"]["maximized"], false);
  EXPECT_EQ(restored.report["native"]["viewSize"], json({1440, 900}));
  EXPECT_EQ(restored.report["page"]["inner"], json({1440, 900}));

  auto shrunk = probe({"size"});
  ASSERT_EQ(shrunk.exit_code, 0) << shrunk.err;
  EXPECT_EQ(shrunk.report["native"]["viewSize"], json({960, 600}));
}

TEST_F(RealWindow, LocalStorageSurvivesARestartInAPrivateFolder) {
  auto first = probe({"storage-set"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.report["page"], "kept");
  auto second = probe({"storage-get"});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.report["page"], "kept");
  struct stat st{};
  ASSERT_EQ(stat((home_ / "data/de.ferrowind.sonnelo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RealWindow, BridgeRefusesWhatItMustRefuse) {
  auto run = probe({"bridge"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  EXPECT_EQ(p["unknown"]["error"], "command hd_fetch_x not found");
  EXPECT_EQ(p["upper"]["error"], "command HD_FETCH not found");
  EXPECT_EQ(p["outside"]["error"], "nicht erlaubt");
  EXPECT_NE(p["noArgs"]["error"].get<std::string>().find("url"), std::string::npos);
  EXPECT_TRUE(p["fileUrl"].contains("error"));
  EXPECT_NE(p["noKey"]["error"].get<std::string>().find("bridge key"), std::string::npos);
  EXPECT_NE(p["wrongKey"]["error"].get<std::string>().find("bridge key"), std::string::npos);
  EXPECT_EQ(p["notJson"]["error"], "the command answered with text that is not JSON");
  EXPECT_EQ(opened(), "");
}

TEST_F(RealWindow, OutsideAddressesOpenInTheBrowserAndTheWindowStays) {
  auto run = probe({"navigate"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.report["page"]["stayed"], true);
  EXPECT_TRUE(run.report["page"]["openReturned"].is_null());
  // Link clicks (plain, "_blank", with Ctrl, the logo) and window.open go through the
  // link opener, a navigation through the guard; the desktop script and the link
  // opener's own script never both open one click. Each address once, in any order.
  std::vector<std::string> lines;
  std::istringstream in(opened());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"https://a.localhost;.evil.invalid/x", "https://example.com/blank",
                                             "https://example.com/ctrl", "https://example.com/page?q=1#part",
                                             "https://example.net/w", "https://example.org/elsewhere#frag",
                                             "https://ferrowind.de/"}));
  // The window may paint in software and speaks German; the browser starts as from the
  // desktop, which set neither.
  std::string expected, language_expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    expected += "unset\n";
    language_expected += "LANGUAGE=unset LC_ALL=unset LC_MESSAGES=unset LANG=unset LC_TIME=unset\n";
  }
  EXPECT_EQ(inherited(), expected);
  EXPECT_EQ(language(), language_expected);
}

// The relay tests' loopback portal, reached through the probe's test seam.
std::vector<std::string> portal_args(const std::string& scenario) {
  const auto& portal = relay_test::portal();
  return {scenario, "--connect-to", portal.config().connect_to, "--ca", portal.ca_file().string()};
}

TEST_F(RealWindow, PortalFetchesGoThroughTheRelayAndComeBackAsResponses) {
  auto run = probe(portal_args("relay"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_EQ(p["status"], 200) << p.dump();
  EXPECT_EQ(p["type"], "application/json");
  auto echo = json::parse(p["text"].get<std::string>());
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["target"], "/api/echo?x=1");
  EXPECT_EQ(echo["body"], "hallo");
  bool probe_header = false;
  for (const auto& h : echo["headers"]) probe_header |= h[0] == "x-probe" && h[1] == "yes";
  EXPECT_TRUE(probe_header) << echo["headers"].dump();
  EXPECT_EQ(p["emptyStatus"], 204);
  EXPECT_EQ(p["emptyBody"], true);
  EXPECT_EQ(p["binaryIntact"], true);
  EXPECT_EQ(p["ownType"], "text/html");  // not a portal path: the built-in start page
  EXPECT_EQ(p["broken"], "string");
}

TEST_F(RealWindow, ClosingTheWindowEndsWith0WhileARelayCallRuns) {
  const auto args = portal_args("relay-pending");
  const auto start = std::chrono::steady_clock::now();
  auto run = probe(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.report["page"]["left"], "pending");
  // The portal would hold the call for 10 s; the process did not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST_F(RealWindow, KeepsItsColoursUnderAGermanLocale) {
  // A decimal comma must not reach the window's style rules.
  const fs::path locales = home_ / "locales";
  fs::create_directories(locales);
  const std::string target = (locales / "de_DE.UTF-8").string();
  const gchar* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                           nullptr, &status, nullptr));
  ASSERT_EQ(status, 0) << "localedef could not build de_DE.UTF-8";
  auto run = probe({"start"}, {"LOCPATH=" + locales.string(), "LC_ALL=de_DE.UTF-8"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.report["native"]["windowBackground"], json({28, 28, 30, 255})) << run.err;
}

TEST_F(RealWindow, DownloadsKeepThePageNameAndNeverOverwrite) {
  const fs::path folder = home_ / "Downloads-here";
  fs::create_directories(folder);
  std::ofstream(home_ / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << folder.string() << "\"\n";
  std::ofstream(folder / "Sonnelo_test.wav") << "mine";
  auto run = probe({"download"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(folder / "Sonnelo_test.wav"), "mine");
  EXPECT_EQ(read(folder / "Sonnelo_test (1).wav"), "RIFF-test-bytes");
  EXPECT_EQ(read(folder / "Sonnelo_test (2).wav"), "RIFF-test-bytes");
}

// The recording stand-in also as the desktop's program for audio files and folders, and
// the user's download folder set to `folder` (none set up when it is empty).
void use_download_folder(const fs::path& home, const fs::path& folder) {
  if (!folder.empty())
    std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << folder.string() << "\"\n";
  std::ofstream(home / "data/applications/recording-files.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recording files\nExec=" << (home / "browser.sh").string()
      << " %u\nMimeType=audio/mpeg;audio/x-wav;inode/directory;\n";
  std::ofstream(home / "config/mimeapps.list", std::ios::app)
      << "audio/mpeg=recording-files.desktop\naudio/x-wav=recording-files.desktop\n"
         "inode/directory=recording-files.desktop\n";
}

// The programs the window launched record on their own, perhaps after the window closed:
// what `read` answers once it is `expected`, or whatever it answers after 20 s.
template <class Read, class T>
T once_it_is(Read read, const T& expected) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (T got = read();; got = read()) {
    if (got == expected || std::chrono::steady_clock::now() > end) return got;
    g_usleep(50 * 1000);
  }
}

std::vector<std::string> texts_of(const json& lines) {
  std::vector<std::string> texts;
  for (const auto& line : lines)
    for (const auto& text : line["texts"]) texts.push_back(text);
  return texts;
}

std::vector<std::string> buttons_of(const json& line) {
  std::vector<std::string> labels;
  for (const auto& b : line["buttons"]) labels.push_back(b["label"]);
  return labels;
}

TEST_F(RealWindow, TheDownloadNoticeNamesEachSaveAndItsActionsReachTheDesktop) {
  const fs::path folder = home_ / "Downloads";
  fs::create_directories(folder);
  use_download_folder(home_, folder);
  // Without a session bus the folder opens; with a file manager on the bus it selects the
  // file, which the second time bears a name with a blank and brackets.
  const struct {
    bool file_manager;
    const char *mp3, *wav, *address;
  } cases[] = {
      {false, "Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3", "Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav", nullptr},
      {true, "Sonnelo_Anna_Hallo_aus_dem_Fenster_01 (1).mp3", "Sonnelo_Anna_Hallo_aus_dem_Fenster_02 (1).wav",
       "Sonnelo_Anna_Hallo_aus_dem_Fenster_01%20(1).mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_manager ? "file manager on the bus" : "no session bus");
    fs::remove(home_ / "opened.txt");
    std::optional<FakeFileManager> file_manager;
    if (c.file_manager) {
      ASSERT_TRUE(file_manager.emplace(home_).running());
    }
    auto run = probe({"download-notice"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json& page = run.report["page"];
    EXPECT_EQ(texts_of(page["lines"]), (std::vector<std::string>{std::string(c.mp3) + " gespeichert in Downloads",
                                                                  std::string(c.wav) + " gespeichert in Downloads"}))
        << page;
    for (const auto& line : page["lines"])
      EXPECT_EQ(buttons_of(line), (std::vector<std::string>{"Öffnen", "Im Ordner zeigen", "\u00D7"}));
    EXPECT_EQ(page["clicked"], json({"Öffnen", "Im Ordner zeigen"}));
    // GIO hands a local file to a program as its path; the file manager gets the address.
    const std::string mp3 = (folder / c.mp3).string();
    const auto read_opened = [this] { return opened(); };
    if (c.file_manager) {
      const std::vector<std::string> shown{"file://" + folder.string() + "/" + c.address};
      EXPECT_EQ(once_it_is([&] { return file_manager->shown(); }, shown), shown);
      EXPECT_EQ(once_it_is(read_opened, mp3 + "\n"), mp3 + "\n");
    } else {
      const std::string both = mp3 + "\n" + folder.string() + "\n";
      EXPECT_EQ(once_it_is(read_opened, both), both);
    }
    const std::string saved = std::string(c.mp3) + " gespeichert in Downloads";
    EXPECT_EQ(page["after"], json::array({json::array({saved}), json::array({saved})})) << "both actions worked";
    EXPECT_TRUE(fs::exists(folder / c.wav));
  }
}

TEST_F(RealWindow, WithoutADownloadFolderSavesGoHomeAndTheNoticeSaysSo) {
  use_download_folder(home_, {});
  auto run = probe({"download-notice"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(texts_of(run.report["page"]["lines"]),
            (std::vector<std::string>{"Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 gespeichert in Persönlicher Ordner",
                                      "Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav gespeichert in Persönlicher Ordner"}));
  EXPECT_TRUE(fs::exists(home_ / "Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav"));
  const std::string both = (home_ / "Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3").string() + "\n" + home_.string() + "\n";
  EXPECT_EQ(once_it_is([this] { return opened(); }, both), both);
}

// Without a program for the file or the folder, and no session bus, each action says so
// on the line instead of doing nothing.
TEST_F(RealWindow, OpenAndShowInFolderThatFindNoProgramSaySoOnTheLine) {
  for (const char* type : {"audio/mpeg", "inode/directory"})
    if (GList* apps = g_app_info_get_all_for_type(type)) {
      g_list_free_full(apps, g_object_unref);
      GTEST_SKIP() << "this machine has a program for " << type;
    }
  const fs::path folder = home_ / "Downloads";
  fs::create_directories(folder);
  std::ofstream(home_ / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << folder.string() << "\"\n";
  auto run = probe({"download-notice"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& page = run.report["page"];
  ASSERT_EQ(page["clicked"], json({"Öffnen", "Im Ordner zeigen"})) << page;
  const std::string saved = "Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 gespeichert in Downloads";
  EXPECT_EQ(page["after"], json::array({json::array({saved, "Kein Programm zum Öffnen gefunden."}),
                                        json::array({saved, "Kein Dateimanager zum Zeigen gefunden."})}));
  EXPECT_EQ(opened(), "");
}

// An empty result must not leave its row waiting forever on the engine's decoder.
TEST_F(RealWindow, DecodingAnEmptyBlobFailsAtOnce) {
  auto run = probe({"empty-audio", "--script", std::string(SCENARIO_DIR) + "/empty-audio.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.report["page"]["page"], "failed: Die Audiodaten konnten nicht gelesen werden.") << run.report.dump();
}

// A select's list that cannot get its grab shows nothing; the engine must still hear it
// closed, or the select stays "open" and the next click only closes it.
TEST_F(RealWindow, ASelectWhoseListCouldNotShowOpensAtTheNextClick) {
  const std::string scenarios = SCENARIO_DIR;
  auto run = probe({"option-list-grab", "--script", scenarios + "/menus-kit.js", "--script",
                    scenarios + "/option-list-grab.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  EXPECT_TRUE(p.contains("whileHeld") && p["whileHeld"].is_null()) << run.report.dump();
  EXPECT_EQ(p["opened"], true) << run.report.dump();
}

// Root may write anywhere, so the folders that cannot take a file lie under a regular
// file or in the kernel's own tree.
TEST_F(RealWindow, ADownloadThatCannotBeSavedSaysWhyAndLeavesNothing) {
  std::ofstream(home_ / "plain") << "x";
  const struct {
    fs::path folder;
    const char* why;
  } cases[] = {
      {home_ / "plain" / "Downloads", "Den Ordner Downloads gibt es nicht."},
      {"/sys/kernel", "Keine Berechtigung, in kernel zu schreiben."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    use_download_folder(home_, c.folder);
    auto run = probe({"download-notice"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json& lines = run.report["page"]["lines"];
    ASSERT_EQ(lines.size(), 2u) << lines;
    EXPECT_EQ(lines[0]["texts"], json({"Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 nicht gespeichert", c.why}));
    EXPECT_EQ(buttons_of(lines[0]), std::vector<std::string>{"\u00D7"});
    EXPECT_FALSE(fs::exists(c.folder / "Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3"));
    EXPECT_EQ(opened(), "");
  }
  EXPECT_TRUE(fs::is_regular_file(home_ / "plain"));
}

// The engine reports a full disk only as a cancelled load; the notice still says why.
// The small disk is mounted in a mount namespace of this test process's own.
TEST_F(RealWindow, ASaveThatDoesNotFitOnTheDiskSaysSoAndLeavesNothing) {
  const fs::path folder = home_ / "small";
  fs::create_directories(folder);
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "mounting a small disk needs CAP_SYS_ADMIN";
  use_download_folder(home_, folder);
  auto run = probe({"download-notice"});
  const bool left = fs::exists(folder / "Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3");
  const bool saved = fs::exists(folder / "Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav");
  umount2(folder.c_str(), MNT_DETACH);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& lines = run.report["page"]["lines"];
  ASSERT_EQ(lines.size(), 2u) << lines;
  EXPECT_EQ(lines[0]["texts"], json({"Sonnelo_Anna_Hallo_aus_dem_Fenster_01.mp3 nicht gespeichert",
                                     "Auf dem Datenträger ist nicht genug Platz."}));
  EXPECT_EQ(lines[1]["texts"], json({"Sonnelo_Anna_Hallo_aus_dem_Fenster_02.wav gespeichert in small"}));
  EXPECT_FALSE(left);
  EXPECT_TRUE(saved);
}

}  // namespace
