#include "framework/drag_out_download.h"

#include <webkit2/webkit2.h>

#include <optional>

namespace fw {

namespace {

struct Copy {
  std::shared_ptr<DragOutPart> part;
  std::uint64_t size = 0;
  DragOutDone done;
  std::optional<std::string> failure;
};

constexpr const char* kCopyKey = "fw-drag-out";

Copy& copy_of(WebKitDownload* download) { return *static_cast<Copy*>(g_object_get_data(G_OBJECT(download), kCopyKey)); }

// Connected before the engine announces the download, so it answers first and the
// application's own download handling never sees it.
gboolean on_decide_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_set_destination(download, copy_of(download).part->path().c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) { copy_of(download).failure = error->message; }

// Also after a failure, which the engine ends with this too.
void on_finished(WebKitDownload* download, gpointer) {
  Copy& copy = copy_of(download);
  if (copy.failure) {
    copy.part->drop();
    copy.done(Error{"drag-out: copying the page's bytes failed: " + *copy.failure});
  } else {
    copy.done(copy.part->finish(copy.size));
  }
  g_object_unref(download);  // the reference that the start handed over
}

}  // namespace

bool is_drag_out_copy(WebKitDownload* download) {
  return g_object_get_data(G_OBJECT(download), kCopyKey) != nullptr;
}

void download_into(WebKitWebView* view, const std::string& blob_url, std::uint64_t size,
                   std::shared_ptr<DragOutPart> part, DragOutDone done) {
  WebKitDownload* download = webkit_web_view_download_uri(view, blob_url.c_str());
  g_object_set_data_full(G_OBJECT(download), kCopyKey, new Copy{std::move(part), size, std::move(done), {}},
                         [](gpointer c) { delete static_cast<Copy*>(c); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace fw
