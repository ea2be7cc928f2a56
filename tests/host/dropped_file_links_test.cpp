#include "framework/dropped_file_links.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DroppedFileLinks, APathIsPlainOnlyWithoutWhatAnAddressWouldReadIntoIt) {
  const struct {
    std::string path;
    bool plain;
  } cases[] = {
      {"/run/user/1000/de.ferrowind.sonnelo/dropped", true},
      {"/home/jürgen/Aufnahmen mit Leerzeichen", true},
      {"/home/a%20b", false},
      {"/tmp/x#y", false},
      {"/tmp/x?y", false},
      {"/tmp/zwei\nZeilen", false},
      {"/tmp/\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::plain_path(c.path), c.plain) << c.path;
}

TEST(DroppedFileLinks, ALinkIsNamedByItsNumberAndKeepsAPlainExtension) {
  const struct {
    std::string path, name;
  } cases[] = {
      {"/a/Take%201.wav", "7.wav"},
      {"/a/Interview.WAV", "7.WAV"},
      {"/a/..%2Fgeheim.txt", "7.txt"},
      {"/a/%41#x?y.wav", "7.wav"},
      {"/a/ohne Endung", "7"},
      {"/a/.versteckt", "7"},
      {"/a/name.w%61v", "7"},
      {"/a/name.\xff", "7"},
      {"/a/name.", "7"},
      {"/a/name.seventeen_letters", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::link_name(7, c.path), c.name) << c.path;
}

class DroppedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("sonnelo-dropped-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "files");
    parent_ = (root_ / "run/app/dropped").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string file(const std::string& name, const std::string& bytes = "audio") {
    const fs::path path = root_ / "files" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<std::string> in_parent() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(parent_))
      names.insert(fs::relative(entry.path(), parent_).string());
    return names;
  }

  fs::path root_;
  std::string parent_;
};

TEST_F(DroppedFiles, EachFileIsLinkedUnderAPlainNameAndTheLinksGoWithTheInstanceButNotTheFiles) {
  const std::string odd = file("..%2Fgeheim \xff.txt", "eins"), plain = file("Einfach.wav", "zwei");
  std::string links;
  {
    fw::DroppedFileLinks dropped({parent_});
    auto linked = dropped.link({odd, plain});
    ASSERT_TRUE(linked.ok()) << linked.error().debug;
    ASSERT_EQ(linked.value().size(), 2u);
    const auto& a = linked.value()[0];
    const auto& b = linked.value()[1];
    EXPECT_EQ(a.name, "..%2Fgeheim \uFFFD.txt") << "as the engine shows a name that is no UTF-8";
    EXPECT_EQ(b.name, "Einfach.wav");
    EXPECT_EQ(fs::path(a.link).filename(), "1.txt");
    EXPECT_EQ(fs::path(b.link).filename(), "2.wav");
    EXPECT_TRUE(fw::plain_path(a.link) && fw::plain_path(b.link));
    EXPECT_EQ(read(a.link), "eins");
    EXPECT_EQ(read(b.link), "zwei");
    links = fs::path(a.link).parent_path().string();
    auto later = dropped.link({plain});
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(fs::path(later.value()[0].link).filename(), "3.wav") << "a later drop's links never replace earlier ones";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(links))) << "the instance's folder goes at its end";
  EXPECT_TRUE(fs::is_empty(parent_)) << "and its lock";
  EXPECT_EQ(read(odd), "eins");
  EXPECT_EQ(read(plain), "zwei");
}

TEST_F(DroppedFiles, ThePathsMustBePlainAndTheFolderTheUsersOwn) {
  const std::string wav = file("a.wav");
  {
    SCOPED_TRACE("the first plain parent is taken");
    fw::DroppedFileLinks dropped({(root_ / "run%20x/dropped").string(), parent_});
    auto linked = dropped.link({wav});
    ASSERT_TRUE(linked.ok()) << linked.error().debug;
    EXPECT_EQ(linked.value()[0].link.rfind(parent_ + "/", 0), 0u) << linked.value()[0].link;
  }
  {
    SCOPED_TRACE("no plain parent");
    fw::DroppedFileLinks dropped({(root_ / "a#b").string()});
    EXPECT_FALSE(dropped.link({wav}).ok());
  }
  {
    SCOPED_TRACE("a parent that is a link to a folder of somebody else's choosing");
    fs::create_directories(root_ / "elsewhere");
    fs::remove(parent_);  // left empty by the first instance
    fs::create_directory_symlink(root_ / "elsewhere", parent_);
    fw::DroppedFileLinks dropped({parent_});
    auto linked = dropped.link({wav});
    ASSERT_FALSE(linked.ok());
    EXPECT_NE(linked.error().debug.find("symbolic link"), std::string::npos) << linked.error().debug;
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    fs::remove(parent_);
  }
  if (::getuid() == 0) {
    SCOPED_TRACE("a parent made first by another user, as in a shared /tmp");
    fs::create_directories(parent_);
    ASSERT_EQ(::chown(parent_.c_str(), 4321, 4321), 0);
    fw::DroppedFileLinks dropped({parent_});
    auto linked = dropped.link({wav});
    ASSERT_FALSE(linked.ok());
    EXPECT_NE(linked.error().debug.find("another user"), std::string::npos) << linked.error().debug;
    EXPECT_TRUE(fs::is_empty(parent_));
  }
}

TEST_F(DroppedFiles, AStartClearsTheLinksOfEndedInstancesAndNothingElse) {
  const std::string wav = file("a.wav", "bleibt");
  const std::string ended = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  fs::create_directories(parent_ + "/" + ended);
  std::ofstream(parent_ + "/" + ended + ".lock");
  fs::create_symlink(wav, parent_ + "/" + ended + "/1.wav");
  std::ofstream(parent_ + "/" + ended + "/Notiz.txt") << "fremd";  // not a link of ours: stays
  // Planted names that are not an instance's, and a link in place of a folder.
  std::ofstream(parent_ + "/..lock");
  std::ofstream(parent_ + "/...lock");
  const std::string linked = "1b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";
  fs::create_directories(root_ / "user/Album");
  std::ofstream(root_ / "user/Album/1.mp3") << "song";
  fs::create_directory_symlink(root_ / "user/Album", parent_ + "/" + linked);
  std::ofstream(parent_ + "/" + linked + ".lock");
  // A running instance's links.
  fw::DroppedFileLinks running({parent_});
  auto mine = running.link({wav});
  ASSERT_TRUE(mine.ok());

  fw::DroppedFileLinks next({parent_});
  EXPECT_FALSE(fs::exists(fs::symlink_status(parent_ + "/" + ended + "/1.wav"))) << "the ended instance's link";
  EXPECT_EQ(read(parent_ + "/" + ended + "/Notiz.txt"), "fremd");
  EXPECT_TRUE(fs::exists(parent_ + "/" + ended + ".lock")) << "kept with its folder, which is not empty";
  EXPECT_EQ(read(mine.value()[0].link), "bleibt") << "the running instance's link";
  EXPECT_TRUE(fs::exists(parent_ + "/..lock") && fs::exists(parent_ + "/...lock"));
  EXPECT_EQ(read((root_ / "user/Album/1.mp3").string()), "song") << "a link in place of a folder is not followed";
  EXPECT_EQ(read(wav), "bleibt");
}

}  // namespace
