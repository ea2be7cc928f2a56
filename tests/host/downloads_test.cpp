/*
 * Tests the helpers behind saving a download: reserving a name in a folder without overwriting
 * anything, turning an errno or the facts about a folder into a DownloadFailure, reading those
 * facts from disk, and making a page-given name safe. The Downloads fixture gives each test its
 * own empty folder under the temporary directory and removes it afterwards.
 */
#include "framework/download_failure.h"
#include "framework/downloads.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using fw::DownloadFailure;

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and tests apart; removing first clears
    // what an interrupted earlier run left behind.
    dir_ = fs::temp_directory_path() / ("sonnelo-dl-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Downloads, NeverOverwriteAnExistingFile) {
  std::ofstream(dir_ / "Sonnelo_a.wav") << "mine";
  // A reservation creates the file, so a second ask for the same name gets the next number:
  // "Sonnelo_a.wav" taken gives " (1)", then " (2)", before the extension; a name without an
  // extension gets the number at its end.
  EXPECT_EQ(fw::reserve_unique_file(dir_, "Sonnelo_a.wav").path, (dir_ / "Sonnelo_a (1).wav").string());
  EXPECT_EQ(fw::reserve_unique_file(dir_, "Sonnelo_a.wav").path, (dir_ / "Sonnelo_a (2).wav").string());
  EXPECT_EQ(fw::reserve_unique_file(dir_, "README").path, (dir_ / "README").string());
  EXPECT_EQ(fw::reserve_unique_file(dir_, "README").path, (dir_ / "README (1)").string());
  std::ifstream in(dir_ / "Sonnelo_a.wav");
  std::string kept;
  in >> kept;
  // The file already there keeps its contents.
  EXPECT_EQ(kept, "mine");
}

// Root ignores permissions, so a folder that cannot be made lies under a regular file.
TEST_F(Downloads, AReservationThatFailsSaysWhyAndMakesNothing) {
  std::ofstream(dir_ / "plain") << "x";
  const struct {
    fs::path folder;
    DownloadFailure why;
  } cases[] = {
      {dir_ / "plain" / "Downloads", DownloadFailure::kFolderMissing},
      {dir_ / "gone", DownloadFailure::kFolderMissing},
      {"/sys/kernel", DownloadFailure::kFolderNotWritable},  // refused even to root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto r = fw::reserve_unique_file(c.folder, "Sonnelo_a.wav");
    // An empty path means the reservation failed, and error then holds the errno to map.
    EXPECT_TRUE(r.path.empty());
    EXPECT_EQ(fw::failure_from_errno(r.error), c.why) << r.error;
  }
  // A failed reservation must not create the missing folder either.
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST(DownloadFailures, SystemErrorsMapToWhatTheUserCanDo) {
  const struct {
    int error;
    DownloadFailure why;
  } cases[] = {
      {EACCES, DownloadFailure::kFolderNotWritable}, {EPERM, DownloadFailure::kFolderNotWritable},
      {EROFS, DownloadFailure::kFolderNotWritable},  {ENOENT, DownloadFailure::kFolderMissing},
      {ENOTDIR, DownloadFailure::kFolderMissing},    {ENOSPC, DownloadFailure::kDiskFull},
      {EDQUOT, DownloadFailure::kDiskFull},          {EEXIST, DownloadFailure::kOther},
      {EIO, DownloadFailure::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::failure_from_errno(c.error), c.why) << c.error;
}

TEST(DownloadFailures, TheFolderTellsWhatTheEngineDoesNot) {
  // Fields in order are exists, writable and free bytes; gone{} has all of them false or zero.
  const fw::FolderFacts roomy{true, true, 1 << 30}, full{true, true, 4096}, locked{true, false, 1 << 30}, gone{};
  const struct {
    bool cancelled;
    fw::FolderFacts folder;
    std::uint64_t expected;
    DownloadFailure why;
  } cases[] = {
      {true, gone, 100, DownloadFailure::kCancelled},
      {false, gone, 100, DownloadFailure::kFolderMissing},
      {false, locked, 100, DownloadFailure::kFolderNotWritable},
      {false, full, 1 << 20, DownloadFailure::kDiskFull},
      {false, full, 100, DownloadFailure::kOther},           // it would have fitted
      {false, full, 0, DownloadFailure::kOther},             // length unknown, room left
      {false, {true, true, 0}, 0, DownloadFailure::kDiskFull},
      {false, roomy, 1 << 20, DownloadFailure::kOther},
  };
  // Cancelled wins over every fact; a missing folder over one not writable; disk full only when
  // the expected length exceeds the free bytes or none are free: full has 4096 free, so 1 << 20
  // gives kDiskFull, while 100 or an unknown 0 gives kOther.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cancelled << " " << c.folder.exists << c.folder.writable << " "
                                      << c.folder.free_bytes << " " << c.expected);
    EXPECT_EQ(fw::failure_from_folder(c.cancelled, c.folder, c.expected), c.why);
  }
}

TEST_F(Downloads, FolderFactsAreReadFromTheDisk) {
  std::ofstream(dir_ / "plain") << "x";
  const auto here = fw::folder_facts(dir_);
  EXPECT_TRUE(here.exists);
  EXPECT_TRUE(here.writable);
  EXPECT_GT(here.free_bytes, 0u);
  // A regular file does not count as an existing folder.
  EXPECT_FALSE(fw::folder_facts(dir_ / "plain").exists);
  EXPECT_FALSE(fw::folder_facts(dir_ / "gone").exists);
}

TEST(DownloadNames, PageNamesCannotLeaveTheFolder) {
  // Slashes become underscores and leading dots are stripped: "../../.bashrc" becomes
  // ".._.._.bashrc", then "_.._.bashrc"; an empty name becomes "download".
  EXPECT_EQ(fw::safe_file_name("../../.bashrc"), "_.._.bashrc");
  EXPECT_EQ(fw::safe_file_name(".hidden"), "hidden");
  EXPECT_EQ(fw::safe_file_name(""), "download");
  EXPECT_EQ(fw::safe_file_name("Sonnelo_Rachel_hallo_01.wav"), "Sonnelo_Rachel_hallo_01.wav");
}

}  // namespace
