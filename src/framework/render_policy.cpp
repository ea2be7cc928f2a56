/*
 * Decides whether web views paint in software by looking for a GPU render node among the names in
 * /dev/dri. switch_engine_to_software sets the engine's environment switch for all its processes,
 * while apply_render_policy sets a single view's policy. views_paint_in_software also counts a
 * switch the user already set.
 */
#include "framework/render_policy.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fw {

namespace {

// The kernel names render nodes renderD<minor>; card<n> and by-path/ are not enough for GL.
bool is_render_node(std::string_view name) {
  constexpr std::string_view kPrefix = "renderD";
  // "renderD128" passes; "renderD", "renderDx" and "card0" do not.
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return false;
  name.remove_prefix(kPrefix.size());
  return std::ranges::all_of(name, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A missing or unreadable folder lists nothing.
std::vector<std::string> folder_names(const char* path) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code form throws nothing; the first error ends the listing.
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

bool paint_in_software(const std::vector<std::string>& dri_entries) {
  return std::ranges::none_of(dri_entries, is_render_node);
}

bool switch_engine_to_software(const std::vector<std::string>& dri_entries, DesktopEnvironment& desktop) {
  // Any value of the switch already set, "0" included, leaves the user's choice untouched.
  if (!paint_in_software(dri_entries) || g_getenv(kSoftwarePaintingSwitch)) return false;
  desktop.change({kSoftwarePaintingSwitch, "1"});
  return true;
}

bool switch_engine_to_software() {
  return switch_engine_to_software(folder_names("/dev/dri"), desktop_environment());
}

void apply_render_policy(WebKitWebView* view) {
  if (!paint_in_software(folder_names("/dev/dri"))) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

bool views_paint_in_software(const std::vector<std::string>& dri_entries, const char* engine_switch) {
  return paint_in_software(dri_entries) || (engine_switch && std::string_view(engine_switch) != "0");
}

bool views_paint_in_software() {
  return views_paint_in_software(folder_names("/dev/dri"), g_getenv(kSoftwarePaintingSwitch));
}

}  // namespace fw
