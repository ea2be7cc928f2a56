// Whether the web view paints in software, from the names in /dev/dri.
#include "framework/render_policy.h"

#include <gtest/gtest.h>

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

}  // namespace
