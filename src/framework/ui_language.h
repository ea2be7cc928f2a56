// The language of what GTK and the web engine draw themselves (context menus, the file
// chooser, other dialogs): the application's own, whatever the desktop's. Both take it
// from gettext, which reads the environment; the engine's web process inherits ours.
#pragma once

#include "framework/desktop_environment.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The environment's variables that are set, by name.
using Environment = std::map<std::string, std::string, std::less<>>;

// What to set and unset so that gettext gives messages in `language` ("de") first: the
// message-catalogue list LANGUAGE, kept where it (or, unset, the messages locale)
// already names that language first; and, since gettext ignores LANGUAGE while the
// messages locale is "C" or "POSIX", the messages locale "C.UTF-8" then, which the C
// library has built in. Where LC_ALL holds "C" or "POSIX" for every category, LANG takes
// its value over so that the messages category can differ. Formats of numbers, dates
// and the rest stay as they were.
std::vector<EnvValue> ui_language_changes(std::string_view language, const Environment& env);

// Makes this process and the engine's processes it starts show their own texts in
// `language`, noting the desktop's own settings in `desktop`, and remembers the
// desktop's locale names. Call before GTK starts and while no other thread runs.
void use_ui_language(std::string_view language, DesktopEnvironment& desktop);

// The desktop's locale names as g_get_language_names() gave them before
// use_ui_language(), null-terminated: "en_GB.UTF-8", "en_GB", "en", "C".
const char* const* desktop_language_names();

}  // namespace fw
