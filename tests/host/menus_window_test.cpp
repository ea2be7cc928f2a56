// The window's menus as a user meets them: a select's field drawn as the studio's text
// fields are, its list presented by the host (every entry and group label once, as
// text, in the studio's colours, under the select) and chosen from with pointer and
// keys; the context menu offering editing and copying only, and none where there is
// nothing of either.
#include "real_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using real_window::RealWindow;

const std::string kKit = std::string(SCENARIO_DIR) + "/menus-kit.js";

TEST_F(RealWindow, TheKeyFormsPlatformListShowsEveryEntryAndGroupOnceAndChoosesAsAUserDoes) {
  auto run = probe({"option-list", "--script", kKit, "--script", std::string(SCENARIO_DIR) + "/option-list.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_TRUE(p.contains("rows")) << run.report.dump();

  // The field: flat, the studio's field colour, with an arrow, no taller than a text field.
  EXPECT_EQ(p["look"]["select"]["appearance"], "none");
  EXPECT_EQ(p["look"]["select"]["background"], "rgb(17, 17, 19)");
  EXPECT_TRUE(p["look"]["select"]["arrow"].get<bool>());
  EXPECT_LE(p["look"]["select"]["height"].get<double>(), p["look"]["text"]["height"].get<double>());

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

  const json odd = json::array({
      {{"label", "<b>Fett</b> & mehr"}, {"header", true}, {"enabled", false}, {"current", false}, {"selected", false}},
      {{"label", "a < b && c"}, {"header", false}, {"enabled", true}, {"current", false}, {"selected", false}},
      {{"label", "<i>aus</i>"}, {"header", false}, {"enabled", false}, {"current", false}, {"selected", false}},
      {{"label", "Ende"}, {"header", false}, {"enabled", true}, {"current", true}, {"selected", true}},
  });
  EXPECT_EQ(p["oddRows"], odd);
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

  const json& text = seen["textArea"];
  ASSERT_TRUE(text.is_array()) << seen.dump();
  for (const char* item : {"cut", "copy", "paste", "select-all"})
    EXPECT_NE(std::find(text.begin(), text.end(), item), text.end()) << item << " in " << text.dump();
  EXPECT_NE(text.front(), "-");
  EXPECT_NE(text.back(), "-");
  for (size_t i = 1; i < text.size(); ++i) EXPECT_FALSE(text[i] == "-" && text[i - 1] == "-") << text.dump();
}

}  // namespace
