/*
 * Turns on the engine's spell checking for a web view's context a fixed delay after its first page
 * has finished loading. check_spelling connects on_load_changed; the first finished load
 * disconnects it and starts a one-shot timer that holds a reference to the context. The timer
 * calls turn_on, which passes the list from spelling_languages to the engine.
 */
#include "app/spelling.h"

#include "framework/ui_language.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>

namespace app {
namespace {

// "ll_CC" or "lll_CC" alone: no encoding, no modifier, not "C" or "POSIX".
bool language_and_country(const std::string& name) {
  const auto bar = name.find('_');
  // "en_GB" passes: bar 2, size 5. "en_GB.UTF-8" fails on its size, and "C" or "en" fail because
  // find returns npos.
  if (bar < 2 || bar > 3 || name.size() != bar + 3) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = name[i];
    // At i == bar neither test applies, so the '_' itself passes.
    if (i < bar ? !std::islower(c) : i > bar && !std::isupper(c)) return false;
  }
  return true;
}

void turn_on(WebKitWebContext* context) {
  const auto languages = spelling_languages(fw::desktop_language_names());
  std::vector<const char*> names;
  for (const auto& l : languages) names.push_back(l.c_str());
  // The engine takes a null-terminated array; the pointers stay valid only while `languages`
  // lives, which covers the call.
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Only the first finished load schedules the timer; reloads after it do nothing.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kAfterLoadMs,
      [](gpointer context) {
        turn_on(static_cast<WebKitWebContext*>(context));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(webkit_web_view_get_context(view)), g_object_unref);
}

}  // namespace

std::vector<std::string> spelling_languages(const char* const* locale_names) {
  std::vector<std::string> languages{"de_DE"};
  for (; locale_names && *locale_names; ++locale_names) {
    const std::string name = *locale_names;
    // Keeps "de_DE" from being listed twice when the desktop names it too.
    if (language_and_country(name) && std::find(languages.begin(), languages.end(), name) == languages.end())
      languages.push_back(name);
  }
  return languages;
}

void check_spelling(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace app
