/*
 * Keeps, for each environment variable this process changes, the value it had before the first
 * change, and hands those values to launch contexts so started programs see the desktop's
 * environment. change must be called before any change it should record; restore replays the
 * record in the order the names were first changed.
 */
#include "framework/desktop_environment.h"

#include <gio/gio.h>

#include <algorithm>

namespace fw {

void DesktopEnvironment::change(const EnvValue& to) {
  // Only the first change of a name records the prior value, so later changes keep the desktop's
  // original.
  if (!changed(to.name)) {
    const char* was = g_getenv(to.name.c_str());
    desktop_.push_back({to.name, was ? std::optional<std::string>(was) : std::nullopt});
  }
  if (to.value)
    g_setenv(to.name.c_str(), to.value->c_str(), TRUE);
  else
    g_unsetenv(to.name.c_str());
}

bool DesktopEnvironment::changed(std::string_view name) const {
  return std::ranges::any_of(desktop_, [name](const EnvValue& v) { return v.name == name; });
}

void DesktopEnvironment::restore(GAppLaunchContext* launch) const {
  for (const auto& value : desktop_) {
    if (value.value)
      g_app_launch_context_setenv(launch, value.name.c_str(), value.value->c_str());
    else
      g_app_launch_context_unsetenv(launch, value.name.c_str());
  }
}

DesktopEnvironment& desktop_environment() {
  // One record per process, created on first use.
  static DesktopEnvironment record;
  return record;
}

}  // namespace fw
