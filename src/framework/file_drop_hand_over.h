// Dropped files handed to a web view's page one drop at a time.
#pragma once

#include "framework/dropped_file_links.h"
#include "framework/timeout.h"

#include <deque>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitFileChooserRequest WebKitFileChooserRequest;

namespace fw {

class App;

// Each drop reaches the page of the private origin as one drop event with its files,
// at the element under its point, whenever that page gets to it, in the order of the
// drops. The page asks for the files through a file input made for the drop; the
// chooser it asks for is matched to that drop by the input's accept, so the page's
// own file inputs always get the usual chooser, and a drop never leaves one to the
// engine. Drops made on a page are dropped with it when another page is loaded.
// Lives as long as `view`.
class FileDropHandOver {
 public:
  FileDropHandOver(App& app, WebKitWebView* view);
  FileDropHandOver(const FileDropHandOver&) = delete;
  FileDropHandOver& operator=(const FileDropHandOver&) = delete;

  // Whether the view shows the private origin's page, the only one given dropped files.
  bool page_takes_drops() const;

  // The files dropped at (x, y), in the view's pixels.
  void add(int x, int y, std::vector<LinkedFile> files);

 private:
  struct Drop {
    std::string type;  // the accept of its input
    double x, y;       // in the page's coordinates
    std::vector<LinkedFile> files;
  };

  void deliver_first();
  void next();
  void delivered(const std::string& type, bool ran);
  bool answer(WebKitFileChooserRequest* request);
  void forget_all();

  App& app_;
  WebKitWebView* view_;
  // Oldest first; only the first is with the page, so that each drop has its own
  // chooser, its own drop event and its own point.
  std::deque<Drop> drops_;
  Timeout again_;
};

}  // namespace fw
