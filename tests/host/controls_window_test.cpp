// Form controls in the real window as the user sees them: read back from the screen,
// not from the page's computed style; and the undo keys in the text fields, pressed as
// a user does.
#include "real_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using real_window::read_capture;
using real_window::RealWindow;

const std::string kCheckboxes = std::string(SCENARIO_DIR) + "/checkboxes.js";
const std::string kSpelling = std::string(SCENARIO_DIR) + "/spelling.js";
const std::string kMenusKit = std::string(SCENARIO_DIR) + "/menus-kit.js";
const std::string kUndoKeys = std::string(SCENARIO_DIR) + "/undo-keys.js";

struct Inside {
  std::array<double, 3> mean{};  // the mean colour
  int brightest = 0;             // the highest channel of any pixel
};

// The pixels of a box [left, top, right, bottom] of a capture, 3 px in from its edges
// so that neither its border nor its rounded corners count.
Inside inside(const GdkPixbuf* shot, const json& box) {
  const int x0 = static_cast<int>(box[0].get<double>()) + 3, x1 = static_cast<int>(box[2].get<double>()) - 3;
  const int y0 = static_cast<int>(box[1].get<double>()) + 3, y1 = static_cast<int>(box[3].get<double>()) - 3;
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  Inside in;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++n) {
      const guchar* p = pixels + y * stride + x * channels;
      for (int c = 0; c < 3; ++c) {
        in.mean[c] += p[c];
        in.brightest = std::max<int>(in.brightest, p[c]);
      }
    }
  }
  for (double& m : in.mean) m /= std::max(n, 1);
  return in;
}

// The engine's own unticked box is a white square; in the studio's window it is a dark
// box that still stands out from the card, and ticking it leaves the engine's box in
// the accent colour at the same size.
TEST_F(RealWindow, AnUntickedCheckboxIsADarkBoxAndATickedOneTakesTheAccentColour) {
  const std::string shot = (home_ / "checkboxes.png").string();
  auto run = probe({"checkboxes", "--script", constants_script("shot", {{"SHOT", shot}}), "--script", kCheckboxes});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_EQ(p["captured"], true) << run.report.dump();
  auto pixbuf = read_capture(shot);
  ASSERT_TRUE(pixbuf);
  const auto width = [](const json& b) { return b[2].get<double>() - b[0].get<double>(); };
  const auto height = [](const json& b) { return b[3].get<double>() - b[1].get<double>(); };
  EXPECT_EQ(width(p["off"]), width(p["on"])) << p.dump();
  EXPECT_EQ(height(p["off"]), height(p["on"])) << p.dump();

  const Inside off = inside(pixbuf.get(), p["off"]);
  EXPECT_LT(off.brightest, 0x60) << "no light pixel inside the unticked box: " << p.dump();
  const Inside card = inside(pixbuf.get(), json::array({p["off"][0].get<double>() - 16, p["off"][1], p["off"][0], p["off"][3]}));
  EXPECT_GT(off.mean[0] - card.mean[0], 20) << "the box stands out from the card it lies on";

  const Inside on = inside(pixbuf.get(), p["on"]);
  EXPECT_GT(on.mean[2], on.mean[1] + 40) << "violet: far more blue than green";
  EXPECT_GT(on.mean[0], on.mean[1] + 20) << "violet: more red than green";
}

// Pixels of a box [left, top, right, bottom] in the red of the engine's misspelling mark.
int red_pixels(const GdkPixbuf* shot, const json& box) {
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  int red = 0;
  for (int y = static_cast<int>(box[1].get<double>()); y < static_cast<int>(box[3].get<double>()); ++y) {
    for (int x = static_cast<int>(box[0].get<double>()); x < static_cast<int>(box[2].get<double>()); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++red;
    }
  }
  return red;
}

// The studio's text area asks for spell checking, and the window marks a misspelt
// German word once the user has typed it, and no word spelt right, German or in the
// desktop's own language (though the window's own texts are German there too).
TEST_F(RealWindow, AMisspeltWordTypedIntoTheTextAreaIsMarkedAndARightOneIsNot) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  const struct {
    std::string word;
    std::vector<std::string> desktop;  // its language settings
    bool marked;
  } cases[] = {{"Wetterbericht", {}, false}, {"Wettrbericht", {}, true}, {"weather", {"LANGUAGE=en_US:en"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string shot = (home_ / (c.word + ".png")).string();
    const std::string word = constants_script("word", {{"WORD", c.word}, {"SHOT", shot}});
    auto run = probe({"spelling", "--script", word, "--script", kSpelling}, c.desktop);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json& p = run.report["page"];
    ASSERT_EQ(p["captured"], true) << run.report.dump();
    ASSERT_EQ(p["text"], c.word + " ") << "typed as keys";
    auto pixbuf = read_capture(shot);
    ASSERT_TRUE(pixbuf);
    EXPECT_EQ(red_pixels(pixbuf.get(), p["box"]) > 0, c.marked) << p.dump();
  }
}

// The engine binds no undo key here and keeps one undo list for the whole page. In each
// kind of field the keys take back and redo that field's typing as one step; a Ctrl+Z
// in another field, on a button, on the page, or one the page keeps for itself takes
// back no step of the text area's.
TEST_F(RealWindow, TheUndoKeysTakeBackAndRedoTheFocusedFieldsOwnEditsOnly) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  auto run = probe({"undo-keys", "--script", kMenusKit, "--script", kUndoKeys});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_TRUE(p.contains("keptByThePage")) << run.report.dump();
  // After Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z, Ctrl+Y.
  for (const char* id : {"txt", "seed", "note"}) EXPECT_EQ(p["typed"][id], json({"", "xyz", "", "xyz"})) << id;
  for (const char* where : {"anotherField", "button", "page", "keptByThePage"}) {
    EXPECT_EQ(p[where]["steps"], json({"historyRedo txt"})) << where << ": only the Ctrl+Y took a step";
    EXPECT_EQ(p[where]["texts"], json({{"txt", "abcd"}, {"seed", "xyz"}, {"note", "xyz"}})) << where;
  }
}

}  // namespace
