// The window's menus as a user meets them: a select's field drawn as the studio's text
// fields are, its list presented by the host (every entry and group label once, as
// text, in the studio's colours, under the select) and chosen from with pointer and
// keys; the context menu offering editing, copying and spelling only, and none where
// there is nothing of either.
#include "real_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using real_window::read_capture;
using real_window::RealWindow;

namespace fs = std::filesystem;

const std::string kKit = std::string(SCENARIO_DIR) + "/menus-kit.js";
const std::string kSpellingKit = std::string(SCENARIO_DIR) + "/spelling-kit.js";

struct Pixels {
  int darkest = 255, brightest = 0;  // of any channel
};

// The pixels of [left, top) to [right, bottom) of a capture.
Pixels pixels_in(const GdkPixbuf* shot, double left, double top, double right, double bottom) {
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* data = gdk_pixbuf_read_pixels(shot);
  Pixels seen;
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
      for (int c = 0; c < 3; ++c) {
        seen.darkest = std::min<int>(seen.darkest, data[y * stride + x * channels + c]);
        seen.brightest = std::max<int>(seen.brightest, data[y * stride + x * channels + c]);
      }
  return seen;
}

// The speech view's selects as drawn: the flat dark field of the text fields (the
// engine's own is the theme's light-grey button, taller than they are), a light arrow
// at the right end, and the longest quality text with room in the field.
TEST_F(RealWindow, SelectsAreTheStudiosFlatDarkFieldsWithAnArrowAndTheirTextFits) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);
  const std::string shot = (home_ / "selects.png").string();
  auto run = probe({"select-fields", "--script", kKit, "--script", constants_script("shot", {{"SHOT", shot}}), "--script",
                    std::string(SCENARIO_DIR) + "/select-fields.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_EQ(p["captured"], true) << run.report.dump();
  auto pixbuf = read_capture(shot);
  ASSERT_TRUE(pixbuf);

  const auto height = [](const json& b) { return b[3].get<double>() - b[1].get<double>(); };
  EXPECT_LE(height(p["quality"]), height(p["seed"])) << p.dump();
  EXPECT_EQ(height(p["language"]), height(p["quality"]));
  for (const char* name : {"quality", "language"}) {
    SCOPED_TRACE(name);
    const json& b = p[name];
    const double left = b[0], top = b[1], right = b[2], bottom = b[3];
    // Inside the left padding, where no text is: the field colour #111113.
    const Pixels field = pixels_in(pixbuf.get(), left + 3, top + 4, left + 11, bottom - 4);
    EXPECT_GE(field.darkest, 14);
    EXPECT_LE(field.brightest, 22);
    EXPECT_GE(pixels_in(pixbuf.get(), right - 16, top + 4, right - 2, bottom - 4).brightest, 200) << "the arrow";
  }
  const double room = p["quality"][2].get<double>() - p["quality"][0].get<double>() - 2 -
                      p["padding"][0].get<double>() - p["padding"][1].get<double>();
  EXPECT_LE(p["textWidth"].get<double>(), room) << "the quality text is not cut";
}

TEST_F(RealWindow, TheKeyFormsPlatformListShowsEveryEntryAndGroupOnceAndChoosesAsAUserDoes) {
  auto run = probe({"option-list", "--script", kKit, "--script", std::string(SCENARIO_DIR) + "/option-list.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_TRUE(p.contains("rows")) << run.report.dump();

  struct Row {
    std::string label;
    bool header;
  };
  const std::vector<Row> want = {
      {"Für diese App", true},
      {"ElevenLabs – Stimmen, Voiceover, Soundeffekte, Musik", false},
      {"Bild & Video", true},
      {"fal.ai – Stable Audio, FLUX, Kling und viele mehr", false},
      {"OpenAI – GPT Image, Sora", false},
      {"Google Gemini – Nano Banana, Imagen, Veo", false},
      {"Replicate – Tausende offene Modelle", false},
      {"Stability AI – Stable Diffusion, Stable Video", false},
      {"Black Forest Labs – FLUX direkt vom Hersteller", false},
      {"Runway – Gen-4 Video", false},
      {"Luma AI – Dream Machine, Ray", false},
      {"Stock (kostenlos)", true},
      {"Pexels – Kostenlose Videos und Fotos", false},
      {"Pixabay – Kostenlose Videos, Fotos und Musik", false},
      {"Unsplash – Kostenlose Fotos", false},
      {"Text & KI", true},
      {"Anthropic (Claude) – Claude für Texte und Prompts", false},
  };
  const json& rows = p["rows"];
  ASSERT_EQ(rows.size(), want.size()) << rows.dump(1);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].label);
    EXPECT_EQ(rows[i]["label"], want[i].label);
    EXPECT_EQ(rows[i]["header"], want[i].header);
    EXPECT_EQ(rows[i]["enabled"], !want[i].header) << "a group's label is no entry to choose";
    EXPECT_EQ(rows[i]["current"], i == 1) << "the select's value is marked";
    EXPECT_EQ(rows[i]["selected"], i == 1) << "the keys start at the select's value";
  }
  EXPECT_EQ(p["surface"], json({0x1C, 0x1C, 0x1E, 0xFF})) << "the studio's surface, not the theme's";
  // Under the select, left-aligned, at least as wide.
  const json& placed = p["placed"];
  EXPECT_NEAR(placed["list"][0].get<double>(), placed["select"][0].get<double>(), 1);
  EXPECT_NEAR(placed["list"][1].get<double>(), placed["select"][1].get<double>(), 1);
  EXPECT_GE(placed["list"][2].get<double>(), placed["select"][2].get<double>() - 1);

  EXPECT_EQ(p["byPointer"], json({{"value", "openai"}, {"changes", 1}, {"placeholder", "sk-…"}}));
  EXPECT_EQ(p["byKeys"], json({{"value", "google"}, {"changes", 2}})) << "Down, Return: the next entry";
  EXPECT_EQ(p["escaped"], json({{"value", "google"}, {"changes", 2}})) << "Escape leaves the value";
  EXPECT_EQ(p["typed"], json({{"value", "pexels"}, {"changes", 3}})) << "a letter goes to the next entry with it";
  EXPECT_EQ(p["openedByKeys"], json({{"value", "luma"}, {"current", 12}, {"changes", 4}}))
      << "Space opens the list at the value; Up, Return: the entry above, past the group's label";

  const json& zoomed = p["zoomed"];
  EXPECT_NEAR(zoomed["zoom"].get<double>(), 1.25, 0.002);
  EXPECT_NEAR(zoomed["list"][0].get<double>(), zoomed["select"][0].get<double>(), 1);
  EXPECT_NEAR(zoomed["list"][1].get<double>(), zoomed["select"][1].get<double>(), 1);
  EXPECT_GE(zoomed["rowHeight"][1].get<double>(), zoomed["rowHeight"][0].get<double>() + 3) << "the text grew";

  // As given, though GTK would read each but "a < b && c" as markup: "Fett & mehr", "A & B", "aus".
  const json odd = json::array({
      {{"label", "<b>Fett</b> &amp; mehr"}, {"header", true}, {"enabled", false}, {"current", false}, {"selected", false}},
      {{"label", "A &amp; B"}, {"header", false}, {"enabled", true}, {"current", false}, {"selected", false}},
      {{"label", "a < b && c"}, {"header", false}, {"enabled", true}, {"current", false}, {"selected", false}},
      {{"label", "<i>aus</i>"}, {"header", false}, {"enabled", false}, {"current", false}, {"selected", false}},
      {{"label", "Ende"}, {"header", false}, {"enabled", true}, {"current", true}, {"selected", true}},
  });
  EXPECT_EQ(p["oddRows"], odd);
}

// The engine's labels of the context menus in the text area, on a misspelt word (after
// its suggestions) and on a link, as its installed German translation gives them.
void expect_german_labels(const json& seen) {
  const json editing = {"Aus_schneiden", "_Kopieren", "E_infügen", "_Löschen", "-", "_Alles auswählen",
                        "_Emoji einfügen", "-", "_Unicode-Steuerzeichen einfügen"};
  EXPECT_EQ(seen["textAreaLabels"], editing);
  json spelling = {"Rechtschreibung _ignorieren", "Rechtschreibung _hinzufügen", "-"};
  spelling.insert(spelling.end(), editing.begin(), editing.end());
  const json& misspelt = seen["misspeltLabels"];
  ASSERT_GE(misspelt.size(), spelling.size()) << misspelt.dump();
  EXPECT_EQ(json(misspelt.end() - spelling.size(), misspelt.end()), spelling) << misspelt.dump();
  EXPECT_EQ(seen["linkLabels"], json({"Verweisziel _kopieren"}));
}

TEST_F(RealWindow, RightClicksOfferEditingAndCopyingOnlyAndNoMenuWhereThereIsNeither) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  auto run = probe({"context-menus", "--script", kKit, "--script", std::string(SCENARIO_DIR) + "/context-menus.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& seen = run.report["page"];
  ASSERT_TRUE(seen.contains("link")) << run.report.dump();
  EXPECT_EQ(seen["empty"], nullptr) << "no Back, Forward, Stop or Reload, and no empty menu";
  EXPECT_EQ(seen["image"], nullptr) << "no image to open or save";
  EXPECT_EQ(seen["selection"], json({"copy"}));
  EXPECT_EQ(seen["link"], json({"copy-link-to-clipboard"}));
  EXPECT_EQ(seen["logo"], json({"copy-link-to-clipboard"})) << "the logo is an image in a link";
  EXPECT_EQ(seen["darkTheme"], true) << "the menus that are left, and GTK's dialogs, in the dark variant";

  // In the text area the editing items, and on a misspelt word its suggestions first.
  const auto has = [](const json& menu, const char* item) {
    return std::find(menu.begin(), menu.end(), item) != menu.end();
  };
  for (const char* where : {"textArea", "misspelt"}) {
    SCOPED_TRACE(where);
    const json& menu = seen[where];
    ASSERT_TRUE(menu.is_array()) << seen.dump();
    for (const char* item : {"cut", "copy", "paste", "select-all"}) EXPECT_TRUE(has(menu, item)) << menu.dump();
    EXPECT_NE(menu.front(), "-");
    EXPECT_NE(menu.back(), "-");
    for (size_t i = 1; i < menu.size(); ++i) EXPECT_FALSE(menu[i] == "-" && menu[i - 1] == "-") << menu.dump();
  }
  EXPECT_EQ(seen["misspelt"][0], "spelling-guess") << seen["misspelt"].dump();
  EXPECT_TRUE(has(seen["misspelt"], "ignore-spelling"));
  EXPECT_TRUE(has(seen["misspelt"], "learn-spelling"));
  expect_german_labels(seen);  // though the test's desktop sets no language: the C locale
}

// The engine enables ignoring and adding a misspelt word only while it is selected, and
// a right click leaves a caret. Chosen from the menu on screen, each acts on the word
// under the pointer (adding it also keeps it in the user's own word list), and puts the
// caret after it; a right click itself selects nothing, so Paste never replaces a word.
TEST_F(RealWindow, IgnoringOrAddingAMisspeltWordActsOnTheWordUnderThePointerAndARightClickSelectsNothing) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  const struct {
    const char* item;
    bool listed;  // in the user's word list afterwards
  } cases[] = {{"Rechtschreibung _ignorieren", false}, {"Rechtschreibung _hinzufügen", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    fs::remove_all(home_ / "config/enchant");  // no word the case before added
    auto run = probe({"spelling-menu", "--script", kKit, "--script", kSpellingKit, "--script",
                      constants_script("item", {{"ITEM", c.item}}), "--script",
                      std::string(SCENARIO_DIR) + "/spelling-menu.js"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json& seen = run.report["page"];
    ASSERT_TRUE(seen.contains("markedAgain")) << run.report.dump();

    const auto labels = [](const json& menu) {
      json shown = json::array();
      for (const auto& item : menu["items"]) shown.push_back(item.is_object() ? item["label"] : item);
      return shown;
    };
    for (const char* where : {"rightWord", "emptySpace"}) {
      const json& menu = seen[where];
      EXPECT_EQ(menu["selection"][0], menu["selection"][1]) << where << ": nothing selected";
      EXPECT_EQ(labels(menu).front(), "Aus_schneiden") << where << ": no spelling items " << menu.dump();
    }
    const json& misspelt = seen["misspelt"];
    EXPECT_EQ(misspelt["selection"][0], misspelt["selection"][1]) << "nothing selected while the menu shows";
    const json shown = labels(misspelt);
    const auto at = std::find(shown.begin(), shown.end(), "Rechtschreibung _ignorieren") - shown.begin();
    ASSERT_GT(at, 1) << "after the suggestions: " << misspelt.dump();
    ASSERT_LT(at + 1, static_cast<std::ptrdiff_t>(shown.size()));
    EXPECT_EQ(shown[at + 1], "Rechtschreibung _hinzufügen");
    for (std::ptrdiff_t i = 0; i <= at + 1; ++i) {
      if (shown[i] != "-") {
        EXPECT_EQ(misspelt["items"][i]["enabled"], true) << shown[i];
      }
    }

    EXPECT_EQ(seen["chosen"], true);
    EXPECT_EQ(seen["markGone"], true) << "the word's mark went";
    EXPECT_EQ(seen["after"], json({{"text", "Wettrbericht gut "}, {"selection", {12, 12}}}))
        << "the text as it was, the caret after the word";
    EXPECT_EQ(seen["markedAgain"], false) << "typed again, the word is taken";
    EXPECT_EQ(read_home_file("config/enchant/de_DE.dic").find("Wettrbericht") != std::string::npos, c.listed);
  }
}

// A suggestion chosen from the context menu is an edit as typing is: Ctrl+Z takes it
// back, leaving the word as typed, and Ctrl+Shift+Z brings it again.
TEST_F(RealWindow, AChosenSpellingSuggestionIsTakenBackAndRedoneWithTheKeys) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  auto run = probe({"spelling-undo", "--script", kKit, "--script", kSpellingKit, "--script",
                    std::string(SCENARIO_DIR) + "/spelling-undo.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& seen = run.report["page"];
  ASSERT_TRUE(seen.contains("redone")) << run.report.dump();
  const std::string chosen = seen["suggestion"].get<std::string>() + " gut ";
  EXPECT_EQ(seen["chosen"], chosen);
  EXPECT_EQ(seen["undone"], std::string("Wettrbericht gut "));
  EXPECT_EQ(seen["redone"], chosen);
}

// A desktop in English whose LC_ALL holds every category at C: the engine's menus and
// GTK's file chooser speak German all the same, and the browser opened for a link gets
// the desktop's own settings.
TEST_F(RealWindow, OnAnEnglishDesktopMenusAndDialogsAreGermanAndTheBrowserKeepsTheDesktopsLanguage) {
  const std::vector<std::string> english = {"LC_ALL=C", "LANG=en_GB.UTF-8", "LANGUAGE=en_GB:en",
                                            "LC_TIME=en_GB.UTF-8"};
  ASSERT_EQ(probe({"store-key"}, english).exit_code, 0);
  auto run = probe({"context-menus", "--script", kKit, "--script", std::string(SCENARIO_DIR) + "/context-menus.js"},
                   english);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(run.report["page"].contains("link")) << run.report.dump();
  expect_german_labels(run.report["page"]);

  auto choose = probe(
      {"file-choosers", "--script", kKit, "--script", std::string(SCENARIO_DIR) + "/file-choosers.js"}, english);
  ASSERT_EQ(choose.exit_code, 0) << choose.err;
  const json buttons = {"_Abbrechen", "Ö_ffnen"};
  EXPECT_EQ(choose.report["page"], json({{"recording", {{"title", "Datei wählen"}, {"buttons", buttons}}},
                                         {"samples", {{"title", "Dateien auswählen"}, {"buttons", buttons}}}}));

  auto browse = probe({"navigate"}, english);
  ASSERT_EQ(browse.exit_code, 0) << browse.err;
  std::istringstream lines(language());
  int opened = 0;
  for (std::string line; std::getline(lines, line); ++opened)
    EXPECT_EQ(line, "LANGUAGE=en_GB:en LC_ALL=C LC_MESSAGES=unset LANG=en_GB.UTF-8 LC_TIME=en_GB.UTF-8");
  EXPECT_GT(opened, 0);
}

}  // namespace
