// The spell checker's languages: German first, then the desktop's own, as the engine
// names them.
#include "app/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case is a locale's list of names, most specific first; the answer always begins with de_DE
// and then names each other territory-qualified language once, so de_AT.UTF-8, de_AT and de give
// just de_AT, and C and POSIX add nothing.
TEST(Spelling, GermanFirstThenEachLanguageOfTheLocaleNamesOnce) {
  struct {
    std::vector<const char*> locale;
    std::vector<std::string> want;
  } cases[] = {
      {{"C"}, {"de_DE"}},
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE"}},
      {{"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C"}, {"de_DE", "en_GB"}},
      {{"de_AT.UTF-8", "de_AT", "de", "en_US.UTF-8", "en_US", "en", "C"}, {"de_DE", "de_AT", "en_US"}},
      {{"sr_RS@latin", "sr_RS", "sr@latin", "sr", "ast_ES", "POSIX"}, {"de_DE", "sr_RS", "ast_ES"}},
  };
  for (auto& c : cases) {
    // The function takes a null-terminated array of C strings, so the end marker is appended
    // before data() is handed over.
    c.locale.push_back(nullptr);
    EXPECT_EQ(app::spelling_languages(c.locale.data()), c.want) << c.locale[0];
  }
  // A null list still gives German alone.
  EXPECT_EQ(app::spelling_languages(nullptr), std::vector<std::string>{"de_DE"});
}

}  // namespace
