// The download notice over the real window, saves made with real clicks on result rows:
// wherever its lines go or shrink, the page shows again exactly as it was.
#include "real_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using real_window::PixbufPtr;
using real_window::read_capture;
using real_window::RealWindow;

// [left, right) x [top, bottom) in view pixels; empty where nothing is.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;

  static Box of(const json& at) {
    if (!at.is_array()) return {};
    return {at[0].get<int>(), at[1].get<int>(), at[2].get<int>(), at[3].get<int>()};
  }
  bool empty() const { return right <= left || bottom <= top; }
  bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  Box within(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  void add(int x, int y) {
    *this = empty() ? Box{x, y, x + 1, y + 1}
                    : Box{std::min(left, x), std::min(top, y), std::max(right, x + 1), std::max(bottom, y + 1)};
  }
  std::string text() const {
    if (empty()) return "none";
    return "[" + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
           std::to_string(bottom) + ")";
  }
};

class Capture {
 public:
  explicit Capture(const fs::path& png) : pixbuf_(read_capture(png.string())) {}
  bool read() const { return pixbuf_ != nullptr; }
  Box whole() const { return {0, 0, gdk_pixbuf_get_width(pixbuf_.get()), gdk_pixbuf_get_height(pixbuf_.get())}; }
  bool same_at(const Capture& other, int x, int y) const { return std::equal(at(x, y), at(x, y) + 3, other.at(x, y)); }

 private:
  const guchar* at(int x, int y) const {
    return gdk_pixbuf_read_pixels(pixbuf_.get()) + y * gdk_pixbuf_get_rowstride(pixbuf_.get()) +
           x * gdk_pixbuf_get_n_channels(pixbuf_.get());
  }
  PixbufPtr pixbuf_;
};

// The pixels of `area` that change by themselves between still captures, and the two
// around each: what animates is left out of every comparison.
class Moving {
 public:
  Moving(const std::vector<Capture>& stills, const Box& area) : area_(area), marked_(area.width() * area.height()) {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (!std::all_of(stills.begin(), stills.end(), [&](const Capture& c) { return c.same_at(stills[0], x, y); }))
          mark_around(x, y);
  }
  bool holds(int x, int y) const { return marked_[(y - area_.top) * area_.width() + x - area_.left]; }
  int count() const { return static_cast<int>(std::count(marked_.begin(), marked_.end(), true)); }

 private:
  static constexpr int kAround = 2;
  void mark_around(int x, int y) {
    for (int j = std::max(y - kAround, area_.top); j < std::min(y + kAround + 1, area_.bottom); ++j)
      for (int i = std::max(x - kAround, area_.left); i < std::min(x + kAround + 1, area_.right); ++i)
        marked_[(j - area_.top) * area_.width() + i - area_.left] = true;
  }
  Box area_;
  std::vector<bool> marked_;
};

// Where `shot` differs from `before` in `area`, within `lines` and outside them.
struct Difference {
  int inside = 0, outside = 0;
  Box where;  // of the pixels outside
};

Difference difference(const Capture& shot, const Capture& before, const Box& area, const Box& lines,
                      const Moving& moving) {
  Difference d;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (moving.holds(x, y) || shot.same_at(before, x, y)) continue;
      if (lines.holds(x, y)) {
        ++d.inside;
      } else {
        ++d.outside;
        d.where.add(x, y);
      }
    }
  return d;
}

const std::string kScenarios = SCENARIO_DIR;

class NoticeWindow : public RealWindow {
 protected:
  void SetUp() override {
    RealWindow::SetUp();
    fs::create_directories(home_ / "Downloads");  // a short folder name, so short names make narrow lines
    std::ofstream(home_ / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << (home_ / "Downloads").string() << "\"\n";
  }
};

// The lines' shadows reach past the notice's column; GTK repaints only within the column
// as it shrinks, so a shadow drawn past it would stay on the page where a line had been.
TEST_F(NoticeWindow, WhereTheNoticesLinesWentOrShrankThePageShowsAsBeforeTheSaves) {
  ASSERT_EQ(probe({"store-key"}).exit_code, 0);  // the studio, not the setup screen
  const fs::path shots = home_ / "shots";
  fs::create_directories(shots);
  auto run = probe({"notice", "--script", constants_script("shots", {{"SHOTS", shots.string()}}), "--script",
                    kScenarios + "/kit.js", "--script", kScenarios + "/notice-ghost.js"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json& p = run.report["page"];
  ASSERT_TRUE(p.contains("shots")) << p.dump();
  std::map<std::string, Box> boxes;
  for (const auto& s : p["shots"]) boxes[s["name"]] = Box::of(s["box"]);

  std::vector<Capture> stills;
  for (const char* name : {"still0.png", "still1.png", "still2.png"}) {
    ASSERT_TRUE(stills.emplace_back(shots / name).read()) << name;
  }
  // As far as the lines' shadows reached, on the screen.
  const Box area = Box::of(p["drawn"]).within(stills[0].whole());
  ASSERT_FALSE(area.empty()) << p.dump();
  const Moving moving(stills, area);
  EXPECT_LT(moving.count(), area.width() * area.height() / 50) << "too much of the corner moves by itself";

  // The lines did shrink: upper ones went while the bottom one stayed, and the saving line
  // that became saved was taller and narrower than the saved one.
  EXPECT_GT(boxes["three"].height(), boxes["held"].height()) << p.dump();
  EXPECT_GT(boxes["three"].width(), boxes["held"].width()) << p.dump();
  EXPECT_GT(boxes["saving"].height(), boxes["saved"].height()) << p.dump();
  EXPECT_LT(boxes["saving"].width(), boxes["saved"].width()) << p.dump();

  const struct {
    const char *shot, *before;
    bool lines;
  } cases[] = {
      {"three", "before-three", true},  {"gone", "before-three", false},  {"held", "before-held", true},
      {"closed", "before-held", false}, {"saving", "before-saving", true}, {"saved", "before-saving", true},
      {"ended", "before-saving", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    const Capture shot(shots / (std::string(c.shot) + ".png")), before(shots / (std::string(c.before) + ".png"));
    ASSERT_TRUE(shot.read() && before.read());
    const Box& lines = boxes[c.shot];
    EXPECT_EQ(!lines.empty(), c.lines) << p.dump();
    const Difference d = difference(shot, before, area, lines, moving);
    EXPECT_EQ(d.outside, 0) << "differing from " << c.before << " in " << d.where.text() << ", outside the lines "
                            << lines.text();
    if (c.lines) {
      EXPECT_GT(d.inside, 1000) << "the capture shows the lines";
    }
  }
}

}  // namespace
