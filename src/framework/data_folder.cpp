#include "framework/data_folder.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

namespace fw {

namespace {

// A base folder from `variable`, which counts only as an absolute path (a relative one
// would lead wherever the program was started), else `fallback` below the home folder.
std::string base_folder(const char* variable, const char* fallback) {
  const char* value = g_getenv(variable);
  if (value && g_path_is_absolute(value)) return value;
  return fallback ? std::string(g_get_home_dir()) + "/" + fallback : std::string();
}

Expected<std::string> private_folder(const std::string& base, const std::string& identifier) {
  std::string path = base + "/" + identifier;
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0 || g_chmod(path.c_str(), 0700) != 0)
    return Error{"cannot create " + path + ": " + std::strerror(errno)};
  return path;
}

}  // namespace

std::string user_runtime_folder() { return base_folder("XDG_RUNTIME_DIR", nullptr); }

Expected<std::string> app_data_folder(const std::string& identifier) {
  return private_folder(base_folder("XDG_DATA_HOME", ".local/share"), identifier);
}

Expected<std::string> app_cache_folder(const std::string& identifier) {
  return private_folder(base_folder("XDG_CACHE_HOME", ".cache"), identifier);
}

}  // namespace fw
