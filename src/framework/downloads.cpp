#include "framework/downloads.h"

#include "framework/gobject_ptr.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>

namespace fw {

std::string safe_file_name(std::string_view suggested) {
  std::string name;
  for (char c : suggested) name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? "download" : name;
}

std::string reserve_unique_file(const std::string& folder, const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  for (int n = 0; n < 10000; ++n) {
    const std::string path =
        folder + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

namespace {

std::string download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string path = reserve_unique_file(download_folder(), safe_file_name(suggested ? suggested : ""));
  if (path.empty()) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // The empty file is ours: writing over it overwrites nothing of the user's.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path.c_str());
  // A download that fails must not leave its reserved, empty file behind.
  g_signal_connect_data(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer reserved) {
                          const char* p = static_cast<const char*>(reserved);
                          GStatBuf st;
                          if (g_stat(p, &st) == 0 && st.st_size == 0) g_unlink(p);
                        }),
                        g_strdup(path.c_str()), [](gpointer p, GClosure*) { g_free(p); }, G_CONNECT_DEFAULT);
  return TRUE;
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

}  // namespace

void save_downloads_in_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace fw
