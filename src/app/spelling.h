// Spell checking of the studio's text fields. The page asks for it (its text area's
// spellcheck attribute), and browsers mark misspelt words as the user types; this
// engine does so only once the host turns it on and names the languages.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace app {

// German, the studio's own language, then each language of the desktop's locale names
// (as the desktop set them, not as the host sets its own texts' language: "en_GB.UTF-8",
// "en_GB", "en", "C" ...) as the engine names
// them, "en_GB"; a word that any of them knows counts as spelt right. The engine leaves
// out those it has no dictionary for.
std::vector<std::string> spelling_languages(const char* const* locale_names);

// Loading the dictionaries holds the window's thread for some 50 ms, which at start-up
// would hold back the studio's first frame; so spell checking starts this long after
// the first page has loaded. Text typed before is checked once it is edited.
inline constexpr unsigned kAfterLoadMs = 500;

// Turns spell checking on for `view`'s context once its first page has loaded.
void check_spelling(WebKitWebView* view);

}  // namespace app
