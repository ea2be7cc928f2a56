// The download notice: one line over a window's web view for each download its page
// starts, with the file's name, the folder it goes to and the progress, then open and
// show-in-folder, or why it failed. Saved lines go by themselves after a few seconds;
// failed ones stay until closed.
#pragma once

#include "framework/download_failure.h"
#include "framework/gobject_ptr.h"
#include "framework/link_opener.h"
#include "framework/rgba.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// The notice's words. In the sentences and reasons "{file}" stands for the file's name
// and "{folder}" for the folder's display name. A reason goes under the failed sentence,
// and under a saved one when its open or show-in-folder did not work.
struct DownloadTexts {
  std::string saving, saved, failed;
  std::string folder_not_writable, folder_missing, disk_full, cancelled, other;  // reasons
  std::string open_failed, reveal_failed;
  std::string open, show_in_folder, cancel, close;
  std::string home_folder;  // the home folder's display name
};

struct DownloadColours {
  Rgba surface, button, border, text, accent, accent_deep, error;
};

struct DownloadNoticeStyle {
  DownloadTexts texts;
  DownloadColours colours;
  std::string font_family;  // a CSS family list
  std::chrono::milliseconds hide_after = std::chrono::seconds(6);  // once saved
};

// How the notice names `folder`: its base name, or the home folder's own name.
std::string folder_display_name(const std::string& folder, const std::string& home, const std::string& home_name);

struct NoticeShared;

// One download's line. The user may close it at any time; from then on the calls do nothing.
class DownloadLine : public std::enable_shared_from_this<DownloadLine> {
 public:
  // `cancel` stops the download; without it the line offers no cancel.
  DownloadLine(std::shared_ptr<const NoticeShared> shared, std::string path, std::function<void()> cancel);

  void progress(double fraction);  // 0 when the length is unknown
  void saved();
  void failed(DownloadFailure why);
  // The download is gone: its cancel must not be called any more.
  void forget_cancel();

  // The line's widgets, and the line's own reference to itself that they hold.
  GtkWidget* build(std::shared_ptr<DownloadLine> self);

 private:
  std::string sentence(const std::string& text) const;
  GtkWidget* make_widgets();
  void connect(GtkWidget* close);
  void forget_widgets();
  void hide_later();
  void open();
  void reveal();
  void action_failed(const std::string& reason);

  std::shared_ptr<const NoticeShared> shared_;
  std::string path_, file_, folder_;
  std::function<void()> cancel_;
  GtkWidget* row_ = nullptr;  // null once the user or the window closed it
  GtkWidget *label_ = nullptr, *bar_ = nullptr, *open_ = nullptr, *reveal_ = nullptr, *cancel_button_ = nullptr,
            *reason_ = nullptr;
  enum class State { kRunning, kSaved, kFailed } state_ = State::kRunning;
  bool pointer_inside_ = false;
  unsigned hide_source_ = 0;
};

class DownloadNotice {
 public:
  DownloadNotice(LinkOpener& opener, DownloadNoticeStyle style);
  ~DownloadNotice();
  DownloadNotice(const DownloadNotice&) = delete;
  DownloadNotice& operator=(const DownloadNotice&) = delete;

  // The column of lines to lay over the web view. The notice keeps its own reference, so
  // a line added after the window destroyed the column goes nowhere, harmlessly.
  GtkWidget* widget() const { return column_.get(); }
  // A new line, at the bottom, for a download to `path`; `cancel` as for DownloadLine.
  std::shared_ptr<DownloadLine> add(const std::string& path, std::function<void()> cancel = {});

 private:
  std::shared_ptr<const NoticeShared> shared_;
  GObjectPtr<GtkWidget> column_;
};

// Gives `view` the notice, which lives as long as the view.
void attach_download_notice(WebKitWebView* view, std::unique_ptr<DownloadNotice> notice);

// The notice of `view` (which may be null), or null.
DownloadNotice* download_notice_of(WebKitWebView* view);

}  // namespace fw
