// Builds a window that holds one web view showing a page of the private origin.
#pragma once

#include "framework/app.h"
#include "framework/download_notice.h"
#include "framework/rgba.h"
#include "framework/url.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

// Answers true to let the web view go to the address, false to stay.
using NavigationHandler = std::function<bool(const ParsedUrl&)>;

class WindowBuilder {
 public:
  WindowBuilder(std::string label, std::string start_path);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(double width, double height);      // when restored
  WindowBuilder& min_inner_size(double width, double height);
  WindowBuilder& maximized(bool on);
  WindowBuilder& background(Rgba colour);                     // window and web view
  WindowBuilder& main_frame_script(std::string source);       // at document start
  WindowBuilder& main_frame_style(std::string css);           // a user style sheet
  WindowBuilder& on_navigation(NavigationHandler handler);
  WindowBuilder& download_notice(DownloadNoticeStyle style);  // shows the page's downloads

  // Creates the window on the main thread; the application owns it from then on.
  Status build(App& app);

 private:
  std::string label_, start_path_, title_;
  double width_ = 800, height_ = 600, min_width_ = 0, min_height_ = 0;
  bool maximized_ = false;
  Rgba background_{255, 255, 255, 255};
  std::vector<std::string> scripts_;
  std::vector<std::string> styles_;
  NavigationHandler navigation_;
  std::optional<DownloadNoticeStyle> notice_;
};

}  // namespace fw
