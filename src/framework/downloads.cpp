#include "framework/downloads.h"

#include "framework/download_failure.h"
#include "framework/download_notice.h"
#include "framework/drag_out_download.h"
#include "framework/gobject_ptr.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <memory>

namespace fw {

std::string safe_file_name(std::string_view suggested) {
  std::string name;
  for (char c : suggested) name += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? "download" : name;
}

Reservation reserve_unique_file(const std::string& folder, const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  for (int n = 0; n < 10000; ++n) {
    const std::string path =
        folder + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return {path, 0};
    }
    if (errno != EEXIST) return {{}, errno};
  }
  return {{}, EEXIST};
}

namespace {

std::string download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

// One download on its way to its reserved file; the download owns it.
struct Saving {
  std::string path, folder;
  std::shared_ptr<DownloadLine> line = nullptr;  // null without a notice
  bool failed = false, cancelled = false;

  // The line's cancel holds the download without a reference of its own.
  ~Saving() {
    if (line) line->forget_cancel();
  }
};

void on_received(WebKitDownload* download, guint64, Saving* saving) {
  if (saving->line) saving->line->progress(webkit_download_get_estimated_progress(download));
}

void on_failed(WebKitDownload* download, GError*, Saving* saving) {
  saving->failed = true;
  // A download that fails must not leave its reserved, empty file behind, nor the part of
  // one the user cancelled: the file was made for this download alone.
  GStatBuf st;
  if (g_stat(saving->path.c_str(), &st) == 0 && (st.st_size == 0 || saving->cancelled))
    g_unlink(saving->path.c_str());
  if (!saving->line) return;
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 expected = response ? webkit_uri_response_get_content_length(response) : 0;
  // A cancel is the user's own press; any other failure the folder explains.
  saving->line->failed(failure_from_folder(saving->cancelled, folder_facts(saving->folder), expected));
}

// The engine ends a failed download with "failed" and then "finished".
void on_finished(WebKitDownload*, Saving* saving) {
  if (saving->line && !saving->failed) saving->line->saved();
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string folder = download_folder();
  const std::string name = safe_file_name(suggested ? suggested : "");
  DownloadNotice* notice = download_notice_of(webkit_download_get_web_view(download));
  const Reservation file = reserve_unique_file(folder, name);
  if (file.path.empty()) {
    if (notice) notice->add(folder + "/" + name)->failed(failure_from_errno(file.error));
    webkit_download_cancel(download);
    return TRUE;
  }
  // The empty file is ours: writing over it overwrites nothing of the user's.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, file.path.c_str());
  auto* saving = new Saving{file.path, folder};
  g_object_set_data_full(G_OBJECT(download), "fw-saving", saving, [](gpointer p) { delete static_cast<Saving*>(p); });
  if (notice)
    saving->line = notice->add(file.path, [download, saving] {
      saving->cancelled = true;
      webkit_download_cancel(download);
    });
  g_signal_connect(download, "received-data", G_CALLBACK(on_received), saving);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), saving);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), saving);
  return TRUE;
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (is_drag_out_copy(download)) return;  // the host's own copy for a drag, not a save
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

}  // namespace

void save_downloads_in_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), nullptr);
}

}  // namespace fw
