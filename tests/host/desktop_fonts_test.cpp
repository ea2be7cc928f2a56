// The script that hands the page the desktop's font files as faces: only single
// OpenType or TrueType fonts go in, with their bytes intact.
#include "app/desktop_fonts.h"
#include "relay/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string font(std::string_view head) { return std::string(head) + std::string(60, '\x7f'); }

TEST(DesktopFonts, OnlySingleOpenTypeAndTrueTypeFontsBecomeFaces) {
  const std::string otf = font("OTTO"), ttf = font(std::string_view("\0\1\0\0", 4)), apple = font("true");
  struct Case {
    std::string regular, bold;
    bool made;
  } const cases[] = {
      {otf, otf, true},
      {ttf, apple, true},
      {otf, font("ttcf"), false},  // a collection: which face would be taken?
      {font("wOFF"), otf, false},
      {otf, "%!PS-AdobeFont-1.0", false},  // Type 1, which pages cannot take
      {"", otf, false},
  };
  for (const auto& c : cases) {
    const auto script = app::font_face_script(c.regular, c.bold);
    ASSERT_EQ(script.has_value(), c.made) << c.regular.substr(0, 4) << " " << c.bold.substr(0, 4);
    if (!script) continue;
    std::string regular, bold;
    relay::append_base64(regular, c.regular);
    relay::append_base64(bold, c.bold);
    EXPECT_NE(script->find("['1 599', '" + regular + "']"), std::string::npos);
    EXPECT_NE(script->find("['600 1000', '" + bold + "']"), std::string::npos);
  }
}

// Where no font file serves, this face stands in; its text must stay one valid rule.
TEST(DesktopFonts, TheLocalFaceTriesTheStacksNamesInItsOrder) {
  EXPECT_EQ(app::local_font_style(),
            R"(@font-face{font-family:"-apple-system";)"
            R"(src:local("SF Pro Text"),local("Helvetica Neue"),local("Arial"),local("Helvetica");font-weight:1 1000})");
}

}  // namespace
