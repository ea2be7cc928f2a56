/*
 * Tests fw::OwnFolder::open and fw::sweep_ended_instances on real folders under a temporary root
 * made for each process. The fixture builds root_/parent, which parent() opens, and home/Musik
 * holding three small files. The first test builds one kind of entry after another at a single
 * path and checks which ones open accepts and what text each refusal carries. The second test lets
 * the sweep's entry callback swap the folder for a link partway through, then checks that nothing
 * behind the link was removed.
 */
#include "framework/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Name of an ended instance's folder under parent; its lock file is this name plus ".lock".
const std::string kEnded = "0b9d5d3e-6a53-4b4f-9a0c-3f4c2b1d5e6f";

class InstanceFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test runs apart; remove_all clears anything left by an earlier
    // run with the same id.
    root_ = fs::temp_directory_path() / ("sonnelo-instances-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "parent");
    music_ = root_ / "home/Musik";
    fs::create_directories(music_);
    // Each file holds its own name as its bytes.
    for (const char* name : {"01.mp3", "02.mp3", "2023.pdf"}) std::ofstream(music_ / name) << name;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Direct entries only, not recursive: enough to see whether the music folder lost a file.
  static std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
    return found;
  }
  fw::OwnFolder parent() {
    auto opened = fw::OwnFolder::open((root_ / "parent").string());
    EXPECT_TRUE(opened.ok());
    return std::move(opened.value());
  }

  fs::path root_, music_;
};

TEST_F(InstanceFolders, OnlyARealFolderOfTheUsersOwnThatNoOtherUserCanWriteIsTaken) {
  const fs::path folder = root_ / "folder";
  const struct {
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& music);
    const char* why;  // none: taken
    // Giving a folder to another user needs chown, which only root may do.
    bool root_only;
  } cases[] = {
      {"a folder of the user's own", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, nullptr, false},
      {"a link to one", [](const fs::path& f, const fs::path& m) { fs::create_directory_symlink(m, f); },
       "symbolic link", false},
      {"a file", [](const fs::path& f, const fs::path&) { std::ofstream{f}; }, "not a folder", false},
      {"writable by the group", [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::owner_all | fs::perms::group_write);
       }, "other users may write", false},
      {"writable by all, sticky", [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::all | fs::perms::sticky_bit);
       }, "other users may write", false},
      {"another user's", [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         ASSERT_EQ(::chown(f.c_str(), 4321, 4321), 0);
       }, "another user", true},
  };
  for (const auto& c : cases) {
    // Without root the case is skipped rather than failed.
    if (c.root_only && ::getuid() != 0) continue;
    SCOPED_TRACE(c.what);
    c.make(folder, music_);
    auto opened = fw::OwnFolder::open(folder.string());
    if (!c.why) {
      EXPECT_TRUE(opened.ok()) << opened.error().debug;
    } else {
      ASSERT_FALSE(opened.ok());
      // The refusal's debug text must name the reason, for example "symbolic link" for the link
      // case.
      EXPECT_NE(opened.error().debug.find(c.why), std::string::npos) << opened.error().debug;
    }
    // remove_all deletes a symbolic link itself without following it, so the link case leaves the
    // music files in place.
    fs::remove_all(folder);
  }
}

// The moment the folder is looked into, it is moved away and a link to the user's music
// put in its place: whatever the clear removes, it removes from the folder it opened.
TEST_F(InstanceFolders, AFolderSwappedForALinkDuringItsClearRemovesNothingBehindTheLink) {
  const fs::path ended = root_ / "parent" / kEnded, moved = root_ / "moved";
  fs::create_directory(ended);
  std::ofstream(root_ / "parent" / (kEnded + ".lock"));
  // The ended folder holds only links to the music files, so removing its entries must never reach
  // the files they point to.
  for (const char* name : {"01.mp3", "02.mp3", "2023.pdf"}) fs::create_symlink(music_ / name, ended / name);
  bool swapped = false;
  // Called with the opened folder and its listing; it swaps the path for a link to the music
  // first, then asks for every listed entry to be removed.
  const fw::OwnEntries swap_then_all = [&](const fw::OwnFolder&, const std::vector<fw::FolderEntry>& entries) {
    fs::rename(ended, moved);
    fs::create_directory_symlink(music_, ended);
    swapped = true;
    std::vector<std::string> all;
    for (const auto& entry : entries) all.push_back(entry.name);
    return all;
  };

  EXPECT_FALSE(fw::sweep_ended_instances(parent(), swap_then_all)) << "the link in its place stays, so the folder is not gone";
  ASSERT_TRUE(swapped);
  EXPECT_EQ(names(music_), (std::set<std::string>{"01.mp3", "02.mp3", "2023.pdf"}));
  EXPECT_TRUE(fs::is_empty(moved)) << "the links went from the folder that was opened";
  EXPECT_TRUE(fs::exists(root_ / "parent" / (kEnded + ".lock"))) << "kept while something stands under its folder's name";
}

}  // namespace
