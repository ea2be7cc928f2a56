// Spell checking of the studio's text fields. The page asks for it (its text area's
// spellcheck attribute), and browsers mark misspelt words as the user types; this
// engine does so only once the host turns it on and names the languages.
#pragma once

#include <string>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;

namespace app {

// German, the studio's own language, then each language of the desktop's locale names
// (g_get_language_names(): "en_GB.UTF-8", "en_GB", "en", "C" ...) as the engine names
// them, "en_GB"; a word that any of them knows counts as spelt right. The engine leaves
// out those it has no dictionary for.
std::vector<std::string> spelling_languages(const char* const* locale_names);

void check_spelling(WebKitWebContext* context);

}  // namespace app
