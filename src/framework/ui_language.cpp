#include "framework/ui_language.h"

#include "framework/gobject_ptr.h"

#include <glib.h>

#include <array>

namespace fw {

namespace {

constexpr std::array<const char*, 12> kCategories = {
    "LC_CTYPE",   "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",   "LC_MESSAGES",
    "LC_PAPER",   "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// The C library treats an empty value as unset.
std::optional<std::string> value_of(const Environment& env, std::string_view name) {
  auto it = env.find(name);
  if (it == env.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// The locale gettext takes messages from: LC_ALL over LC_MESSAGES over LANG.
std::string messages_locale(const Environment& env) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = value_of(env, name)) return *value;
  return "C";
}

// "de", "de_AT", "de_DE.UTF-8" and "de@euro" name "de"; "den" does not.
bool names_language(std::string_view locale, std::string_view language) {
  if (!locale.starts_with(language)) return false;
  locale.remove_prefix(language.size());
  return locale.empty() || locale.front() == '_' || locale.front() == '.' || locale.front() == '@';
}

// Where LC_ALL sets every category, LANG gives them the same value and the categories
// the user set are dropped, as LC_ALL hid them; then LC_MESSAGES alone can differ.
void free_categories_from_lc_all(const Environment& env, std::vector<EnvValue>& changes) {
  auto all = value_of(env, "LC_ALL");
  if (!all) return;
  changes.push_back({"LC_ALL", std::nullopt});
  changes.push_back({"LANG", all});
  for (const char* name : kCategories)
    if (std::string_view(name) != "LC_MESSAGES" && env.contains(name)) changes.push_back({name, std::nullopt});
}

// The desktop's locale names as they were before use_ui_language().
GStrvPtr& desktop_names() {
  static GStrvPtr names;
  return names;
}

Environment current_environment() {
  Environment env;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"})
    if (const char* value = g_getenv(name)) env.emplace(name, value);
  for (const char* name : kCategories)
    if (const char* value = g_getenv(name)) env.emplace(name, value);
  return env;
}

}  // namespace

std::vector<EnvValue> ui_language_changes(std::string_view language, const Environment& env) {
  std::vector<EnvValue> changes;
  const std::string messages = messages_locale(env);
  const bool untranslated = messages == "C" || messages == "POSIX";
  if (untranslated) {
    free_categories_from_lc_all(env, changes);
    changes.push_back({"LC_MESSAGES", "C.UTF-8"});
  }
  const auto list = value_of(env, "LANGUAGE");
  const std::string first = list ? list->substr(0, list->find(':')) : untranslated ? "" : messages;
  if (!names_language(first, language)) changes.push_back({"LANGUAGE", std::string(language)});
  return changes;
}

void use_ui_language(std::string_view language, DesktopEnvironment& desktop) {
  desktop_names().reset(g_strdupv(const_cast<gchar**>(g_get_language_names())));
  for (const auto& change : ui_language_changes(language, current_environment())) desktop.change(change);
}

const char* const* desktop_language_names() {
  const GStrvPtr& names = desktop_names();
  return names ? names.get() : g_get_language_names();
}

}  // namespace fw
