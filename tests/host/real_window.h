// The test fixture of the real window: fresh user folders for each test, a recording
// stand-in as the default browser, a window manager for the suite, and the window probe
// run with arguments, answering its exit code, its report and what it wrote to stderr.
#pragma once

#include "test_home.h"
#include "window_manager.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace real_window {

namespace fs = std::filesystem;
using nlohmann::json;

using PixbufPtr = std::unique_ptr<GdkPixbuf, void (*)(gpointer)>;

// A picture a scenario captured of the window; null when it could not be read.
inline PixbufPtr read_capture(const std::string& png) {
  return PixbufPtr(gdk_pixbuf_new_from_file(png.c_str(), nullptr), g_object_unref);
}

struct ProbeRun {
  int exit_code = -1;
  json report;
  std::string err;
};

// Each test gets fresh user folders, with a recording stand-in as the default browser.
class RealWindow : public WithWindowManager {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("sonnelo-window-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_test_home(home_);
    fs::create_directories(home_ / "data/applications");
    fs::create_directories(home_ / "config");
    const fs::path recorder = home_ / "browser.sh";
    // Besides the address, whether the browser inherited the engine's software switch,
    // and the language settings it got.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (home_ / "opened.txt").string()
                            << "'\nprintf '%s\\n' \"${WEBKIT_DISABLE_COMPOSITING_MODE-unset}\" >> '"
                            << (home_ / "inherited.txt").string() << "'\nprintf '%s\\n' \"" << kLanguageLine
                            << "\" >> '" << (home_ / "language.txt").string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream(home_ / "data/applications/recording-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recording browser\nExec=" << recorder.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(home_ / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n"
           "x-scheme-handler/https=recording-browser.desktop\n";
  }
  void TearDown() override { remove_test_home(home_); }

  // A script of constants for a scenario (each key a name, each value its JSON), written
  // into the test's home; its path goes before the scenario's own scripts.
  std::string constants_script(const std::string& name, const json& values) const {
    const fs::path where = home_ / (name + ".js");
    std::ofstream out(where);
    for (const auto& [key, value] : values.items()) out << "const " << key << " = " << value.dump() << ";\n";
    return where.string();
  }

  ProbeRun probe(std::vector<std::string> args, std::vector<std::string> extra_env = {}) {
    std::vector<const gchar*> argv{WINDOW_PROBE};
    for (auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const std::string env[] = {"DISPLAY=" + std::string(g_getenv("DISPLAY")), "HOME=" + home_.string(),
                               "XDG_DATA_HOME=" + (home_ / "data").string(),
                               "XDG_CONFIG_HOME=" + (home_ / "config").string(),
                               "XDG_CACHE_HOME=" + (home_ / "cache").string(),
                               "XDG_RUNTIME_DIR=" + home_.string(), "PATH=/usr/bin:/bin"};
    std::vector<const gchar*> envp;
    for (auto& e : env) envp.push_back(e.c_str());
    for (auto& e : extra_env) envp.push_back(e.c_str());
    const std::string xauth = std::string("XAUTHORITY=") + (g_getenv("XAUTHORITY") ? g_getenv("XAUTHORITY") : "");
    envp.push_back(xauth.c_str());
    envp.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    ProbeRun run;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), const_cast<gchar**>(envp.data()), G_SPAWN_DEFAULT,
                      nullptr, nullptr, &out, &err, &status, nullptr))
      return run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = err ? err : "";
    std::string text = out ? out : "";
    g_free(out);
    g_free(err);
    // The report is the probe's last line.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    run.report = json::parse(text.substr(text.rfind('\n') + 1), nullptr, false);
    return run;
  }

  std::string opened() { return read_home_file("opened.txt"); }

  // One line per opened address: the engine's software switch as the browser got it.
  std::string inherited() { return read_home_file("inherited.txt"); }

  // One line per opened address: the browser's language settings, as kLanguageLine.
  std::string language() { return read_home_file("language.txt"); }
  static constexpr const char* kLanguageLine =
      "LANGUAGE=${LANGUAGE-unset} LC_ALL=${LC_ALL-unset} LC_MESSAGES=${LC_MESSAGES-unset} LANG=${LANG-unset} "
      "LC_TIME=${LC_TIME-unset}";

  std::string read_home_file(const char* name) {
    std::ifstream in(home_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path home_;
};

}  // namespace real_window
