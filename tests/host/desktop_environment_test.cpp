// What programs started from the window get: the desktop's own value of every variable
// the window changed for itself, the engine's software switch and the message language
// alike, while the window keeps its own.
#include "framework/desktop_environment.h"
#include "framework/gobject_ptr.h"
#include "framework/render_policy.h"
#include "framework/ui_language.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Every variable that either change reads or sets.
const char* const kNames[] = {fw::kSoftwarePaintingSwitch, "LANGUAGE", "LC_ALL",    "LANG",
                              "LC_MESSAGES",               "LC_TIME",  "LC_NUMERIC"};

std::optional<std::string> value_in(const fw::Environment& env, const char* name) {
  auto it = env.find(name);
  return it == env.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> value_in(gchar** environment, const char* name) {
  const char* value = g_environ_getenv(environment, name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// This process's environment holds of kNames exactly those in `env`.
void set_environment(const fw::Environment& env) {
  for (const char* name : kNames) g_unsetenv(name);
  for (const auto& [name, value] : env) g_setenv(name.c_str(), value.c_str(), TRUE);
}

TEST(DesktopEnvironment, StartedProgramsGetTheDesktopsOwnValueOfEveryVariableTheWindowChanged) {
  const std::string kSwitch = fw::kSoftwarePaintingSwitch;
  struct Case {
    const char* what;
    fw::Environment desktop;
    std::vector<std::string> dri_entries;
    fw::Environment window;  // what the window runs with
  } const cases[] = {
      {"LC_ALL at C without a GPU: both change, an empty value stays empty",
       {{"LC_ALL", "C"}, {"LC_NUMERIC", "de_DE.UTF-8"}, {"LANGUAGE", ""}, {"LC_TIME", "C"}},
       {"card0"},
       {{kSwitch, "1"}, {"LANG", "C"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      {"English, the user's own switch",
       {{"LANG", "en_GB.UTF-8"}, {kSwitch, "0"}},
       {"card0"},
       {{"LANG", "en_GB.UTF-8"}, {kSwitch, "0"}, {"LANGUAGE", "de"}}},
      {"German with a GPU: nothing changes", {{"LANG", "de_DE.UTF-8"}}, {"renderD128"}, {{"LANG", "de_DE.UTF-8"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_environment(c.desktop);
    fw::DesktopEnvironment desktop;
    fw::switch_engine_to_software(c.dri_entries, desktop);
    fw::use_ui_language("de", desktop);
    auto launch = fw::adopt(g_app_launch_context_new());
    desktop.restore(launch.get());
    const fw::GStrvPtr window(g_get_environ()), started(g_app_launch_context_get_environment(launch.get()));
    for (const char* name : kNames) {
      EXPECT_EQ(value_in(window.get(), name), value_in(c.window, name)) << name << " in the window";
      EXPECT_EQ(value_in(started.get(), name), value_in(c.desktop, name)) << name << " for a started program";
    }
  }
  set_environment({});
}

}  // namespace
