// The studio's decorations in the real window: zoom with Ctrl and plus, minus, 0 and the
// wheel, as a user presses them, with the zoom indicator reading the new level; the
// action-button sparks drawn by the engine, their glow as the engine's own blur would
// draw it, and left out with the desktop's animations off; the indicator and the dialogs'
// backdrop where the engine draws no blur.
#include "real_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using real_window::read_capture;
using real_window::RealWindow;

const std::string kSparks = std::string(SCENARIO_DIR) + "/sparks.js";
const std::string kSparkGlow = std::string(SCENARIO_DIR) + "/spark-glow.js";
const std::string kDesktopFont = std::string(SCENARIO_DIR) + "/desktop-font.js";
const std::string kNoBlur = std::string(SCENARIO_DIR) + "/no-blur.js";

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

// Pixels of the inside of a pill-shaped box [left, top, right, bottom] in a capture
// (its round ends and its border left out) that differ from `rgb` by more than 2 in a
// channel.
int pixels_unlike(const std::string& png, const json& box, std::array<int, 3> rgb) {
  auto shot = read_capture(png);
  if (!shot) return -1;
  const int height = static_cast<int>(box[3].get<double>() - box[1].get<double>());
  const int x0 = static_cast<int>(std::ceil(box[0].get<double>())) + height / 2;
  const int x1 = static_cast<int>(box[2].get<double>()) - height / 2;
  const int y0 = static_cast<int>(std::ceil(box[1].get<double>())) + 2;
  const int y1 = static_cast<int>(box[3].get<double>()) - 2;
  const int stride = gdk_pixbuf_get_rowstride(shot.get());
  const int channels = gdk_pixbuf_get_n_channels(shot.get());
  const guchar* pixels = gdk_pixbuf_get_pixels(shot.get());
  int unlike = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - rgb[c]) > 2) {
          ++unlike;
          break;
        }
      }
    }
  }
  return unlike;
}

// Painting in software the engine draws no backdrop blur; the window's own style sheet
// then makes both surfaces opaque enough to read without it, and only then. Drawn over
// the edition chip, the zoom indicator shows nothing of it.
TEST_F(RealWindow, WithoutTheBlurTheZoomIndicatorAndTheDialogBackdropHideWhatLiesBehind) {
  const std::string shot = (home_ / "zoom-indicator.png").string();
  auto run = probe({"no-blur", "--script", constants_script("shot", {{"SHOT", shot}}), "--script", kNoBlur});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const bool software = run.report["native"]["paintsInSoftware"];
  const json& p = run.report["page"];
  EXPECT_EQ(p["zoomIndicator"], json(software ? "rgb(24, 24, 24)" : "rgba(24, 24, 24, 0.78)")) << software;
  EXPECT_EQ(p["dialogBackdrop"], json(software ? "rgba(0, 0, 0, 0.82)" : "rgba(0, 0, 0, 0.6)")) << software;
  ASSERT_EQ(p["captured"], true) << p.dump();
  const json &hud = p["hud"], &chip = p["chip"];
  ASSERT_TRUE(hud[0] < chip[2] && chip[0] < hud[2] && hud[1] < chip[3] && chip[1] < hud[3])
      << "the indicator lies over the chip: " << p.dump();
  if (software) {
    EXPECT_EQ(pixels_unlike(shot, hud, {24, 24, 24}), 0) << p.dump();
  }
}

TEST_F(RealWindow, SparksAreDrawnWhileShownAndLeftOutWithAnimationsOff) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);
  auto run = probe({"sparks", "--script", kSparks});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  EXPECT_EQ(p["reduce"], false);
  EXPECT_GT(p["shown"]["lit"].get<int>(), 20) << p.dump();
  EXPECT_GT(p["clean"]["frames"].get<int>(), 10) << p.dump();
  EXPECT_EQ(p["clean"]["dirty"], 0) << "clearing where the last frame drew leaves nothing behind";
  EXPECT_EQ(p["hidden"], json({{"width", 0}, {"lit", 0}})) << "a hidden view's canvas holds no pixels";
  EXPECT_GT(p["again"]["lit"].get<int>(), 20) << p.dump();

  // The engine answers the desktop's "no animations" with prefers-reduced-motion.
  fs::create_directories(home_ / "config/gtk-3.0");
  std::ofstream(home_ / "config/gtk-3.0/settings.ini") << "[Settings]\ngtk-enable-animations=0\n";
  auto still = probe({"sparks", "--script", kSparks});
  ASSERT_EQ(still.exit_code, 0) << still.err;
  EXPECT_EQ(still.report["page"]["reduce"], true);
  EXPECT_EQ(still.report["page"]["shown"]["lit"], 0) << still.report.dump();
  EXPECT_EQ(still.report["page"]["again"]["lit"], 0);
}

TEST_F(RealWindow, TheSparksGlowCopiedFromBlurredSizesLooksLikeTheEngineBlurringEachSpark) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);
  auto run = probe({"spark-glow", "--script", kSparkGlow});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* ratio : {"1", "2"}) {
    const json& r = run.report["page"][ratio];
    ASSERT_TRUE(r.is_object()) << run.report.dump();
    EXPECT_GT(r["lit"].get<int>(), 2000 * std::stoi(ratio)) << r.dump();
    EXPECT_LE(r["diff"].get<double>(), 6) << "channels differ by up to this of 255 at pixel ratio " << ratio;
  }
}

// Where the host finds the fonts that the stack's first names would give, the studio's
// first font is made from their bytes; either way it draws as the engine's own lookup of
// those names does, pixel for pixel, in every weight the studio uses.
// The second run sees only a desktop whose fonts include none of those names, where the
// local-font face stands in.
TEST_F(RealWindow, TheStudiosFirstFontDrawsAsTheEngineLookingUpTheNamesItStandsFor) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);
  const fs::path only_dejavu = home_ / "only-dejavu.conf";
  std::ofstream(only_dejavu) << "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                             << "<cachedir>" << (home_ / "fc-cache").string() << "</cachedir></fontconfig>\n";
  for (const std::vector<std::string>& env : {std::vector<std::string>{},
                                              {"FONTCONFIG_FILE=" + only_dejavu.string()}}) {
    auto run = probe({"desktop-font", "--script", kDesktopFont}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json& page = run.report["page"];
    const bool faces = run.report["native"]["desktopFaces"].get<bool>();
    EXPECT_EQ(faces, env.empty()) << "this machine has a font for those names; the other desktop has none";
    // The faces from bytes, loaded; else the local face of the host's style sheet.
    const json made = faces ? json::array({{{"weight", "1 599"}, {"status", "loaded"}},
                                           {{"weight", "600 1000"}, {"status", "loaded"}}})
                            : json::array({{{"weight", "1 1000"}, {"status", "unloaded"}}});
    EXPECT_EQ(page["faces"], made);
    ASSERT_EQ(page["cases"].size(), 16u) << run.report.dump();
    for (const json& c : page["cases"]) {
      EXPECT_GT(c["lit"].get<int>(), 1000) << c.dump();
      EXPECT_EQ(c["differ"], 0) << c.dump();
    }
  }
}

}  // namespace

