// The environment that makes GTK's and the engine's own texts German: what is changed
// for each kind of desktop.
#include "framework/ui_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using fw::EnvValue;
using std::nullopt;

std::string shown(const std::vector<EnvValue>& values) {
  std::string text;
  for (const auto& v : values) text += v.name + "=" + v.value.value_or("(unset)") + " ";
  return text;
}

std::string shown(const fw::Environment& env) {
  std::string text;
  for (const auto& [name, value] : env) text += name + "=" + value + " ";
  return text;
}

TEST(UiLanguage, MessagesComeInTheApplicationsLanguageAndOnlyTheMessagesCategoryMoves) {
  struct Case {
    fw::Environment env;
    std::vector<EnvValue> changes;
  } const cases[] = {
      // Already German: nothing to do.
      {{{"LANG", "de_DE.UTF-8"}}, {}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8"}}, {}},
      {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "de_CH:de:en"}}, {}},
      {{{"LC_ALL", "de_DE@euro"}}, {}},
      // Another language: the catalogue list names German, the locale stays.
      {{{"LANG", "en_GB.UTF-8"}}, {{"LANGUAGE", "de"}}},
      {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "en_GB:en"}}, {{"LANGUAGE", "de"}}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:de"}}, {{"LANGUAGE", "de"}}},
      {{{"LANG", "da_DK.UTF-8"}, {"LANGUAGE", ""}}, {{"LANGUAGE", "de"}}},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, {{"LANGUAGE", "de"}}},
      {{{"LANG", "C.UTF-8"}}, {{"LANGUAGE", "de"}}},
      // Untranslated messages locale, where gettext ignores the list: messages from C.UTF-8.
      {{}, {{"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      {{{"LANG", ""}}, {{"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      {{{"LANG", "POSIX"}}, {{"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, {{"LC_MESSAGES", "C.UTF-8"}}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "C"}}, {{"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      // LC_ALL hides every category: LANG carries its value, the categories it hid go.
      {{{"LC_ALL", "C"}}, {{"LC_ALL", nullopt}, {"LANG", "C"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de"}}},
      {{{"LC_ALL", "POSIX"}, {"LANG", "en_GB.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"},
        {"LANGUAGE", "de_DE"}},
       {{"LC_ALL", nullopt}, {"LANG", "POSIX"}, {"LC_TIME", nullopt}, {"LC_MESSAGES", "C.UTF-8"}}},
  };
  for (const auto& c : cases) {
    const auto changes = fw::ui_language_changes("de", c.env);
    EXPECT_EQ(changes, c.changes) << "from " << shown(c.env) << "got " << shown(changes);
  }
}

}  // namespace
