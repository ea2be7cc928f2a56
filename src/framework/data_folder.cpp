#include "framework/data_folder.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

namespace fw {

namespace {

Expected<std::string> private_folder(const char* base, const std::string& identifier) {
  std::string path = std::string(base) + "/" + identifier;
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0 || g_chmod(path.c_str(), 0700) != 0)
    return Error{"cannot create " + path + ": " + std::strerror(errno)};
  return path;
}

}  // namespace

Expected<std::string> app_data_folder(const std::string& identifier) {
  return private_folder(g_get_user_data_dir(), identifier);
}

Expected<std::string> app_cache_folder(const std::string& identifier) {
  return private_folder(g_get_user_cache_dir(), identifier);
}

}  // namespace fw
