// Whether the web view paints in software, from the names in /dev/dri.
#include "framework/render_policy.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(RenderPolicy, SoftwareUnlessARenderNodeIsListed) {
  struct Case {
    std::vector<std::string> entries;
    bool software;
  } const cases[] = {
      {{}, true},                                        // no /dev/dri at all
      {{"card0", "by-path"}, true},                      // a display without a render node
      {{"card0", "renderD128", "by-path"}, false},
      {{"renderD129"}, false},
      {{"renderD"}, true},                               // not a node's name
      {{"renderD128.bak", "xrenderD128"}, true},
  };
  for (const auto& c : cases) {
    std::string listed;
    for (const auto& e : c.entries) listed += e + " ";
    EXPECT_EQ(fw::paint_in_software(c.entries), c.software) << "[" << listed << "]";
  }
}

// The engine's switch is set only without a render node, and a value the user gave it
// stays, whatever the machine.
TEST(RenderPolicy, TheEngineIsSwitchedToSoftwareOnlyWithoutARenderNodeAndNeverAgainstTheUser) {
  struct Case {
    std::vector<std::string> entries;
    std::optional<std::string> users;  // the switch as the user left it
    bool set;
    std::optional<std::string> after;
  } const cases[] = {
      {{"card0"}, std::nullopt, true, "1"},
      {{}, std::nullopt, true, "1"},
      {{"card0", "renderD128"}, std::nullopt, false, std::nullopt},
      {{"card0"}, "0", false, "0"},
      {{"card0"}, "", false, ""},
  };
  for (const auto& c : cases) {
    g_unsetenv(fw::kSoftwarePaintingSwitch);
    if (c.users) g_setenv(fw::kSoftwarePaintingSwitch, c.users->c_str(), TRUE);
    fw::DesktopEnvironment desktop;
    EXPECT_EQ(fw::switch_engine_to_software(c.entries, desktop), c.set) << c.entries.size() << " " << c.users.value_or("unset");
    const char* now = g_getenv(fw::kSoftwarePaintingSwitch);
    EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.after) << c.users.value_or("unset");
  }
  g_unsetenv(fw::kSoftwarePaintingSwitch);
}

// The window's style for painting in software follows the engine: no render node, or
// the engine's switch on, whoever set it.
TEST(RenderPolicy, ViewsPaintInSoftwareWithoutARenderNodeOrWithTheEnginesSwitchOn) {
  struct Case {
    std::vector<std::string> entries;
    const char* engine_switch;
    bool software;
  } const cases[] = {
      {{"card0"}, nullptr, true},
      {{"card0"}, "0", true},  // the user's "0" does not bring back a GPU
      {{"card0", "renderD128"}, nullptr, false},
      {{"card0", "renderD128"}, "0", false},
      {{"card0", "renderD128"}, "1", true},
      {{"card0", "renderD128"}, "", true},  // the engine takes every value but "0"
      {{"renderD128"}, "yes", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fw::views_paint_in_software(c.entries, c.engine_switch), c.software)
        << c.entries.size() << " entries, switch " << (c.engine_switch ? c.engine_switch : "unset");
}

}  // namespace
