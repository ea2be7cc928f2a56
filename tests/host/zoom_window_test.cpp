// Zoom in the real window: Ctrl with plus, minus, 0 and the wheel, as a user presses
// them, and the studio's zoom indicator reading the new level from the page.
#include "real_window.h"

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using real_window::RealWindow;

TEST_F(RealWindow, ZoomKeysAndWheelStepTheZoomAndTheIndicatorShowsIt) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  auto run = probe({"zoom"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& seen = run.report["page"];
  ASSERT_TRUE(seen.is_array()) << run.report.dump();
  struct Step {
    std::string step, level, word;
    double ratio;
  };
  const std::vector<Step> want = {
      {"plus", "110 %", "größer", 1.1},   {"plus", "125 %", "größer", 1.25},
      {"0", "100 %", "Standard", 1.0},     {"minus", "90 %", "kleiner", 0.9},
      {"wheel down", "80 %", "kleiner", 0.8}, {"wheel up", "100 %", "Standard", 1.0},
  };
  ASSERT_EQ(seen.size(), want.size()) << seen.dump();
  for (size_t i = 0; i < want.size(); ++i) {
    const json& got = seen[i];
    SCOPED_TRACE(std::to_string(i) + ": " + want[i].step);
    EXPECT_EQ(got["step"], want[i].step);
    EXPECT_EQ(got["level"], want[i].level);
    EXPECT_EQ(got["word"], want[i].word);
    EXPECT_EQ(got["on"], true);
    // The engine keeps the outer width and shrinks the inner one: their ratio is the zoom.
    EXPECT_NEAR(got["ratio"].get<double>(), want[i].ratio, 0.002);
  }
}

}  // namespace
