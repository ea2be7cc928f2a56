#include "framework/drag_out_files.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DragOut : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = fs::temp_directory_path() / ("sonnelo-drag-out-" + std::to_string(::getpid()));
    fs::remove_all(parent_);
  }
  void TearDown() override { fs::remove_all(parent_); }

  // A file as the engine writes it: under the part's name, then finished.
  static fw::Expected<std::string> put(fw::DragOutFiles& files, const char* slot, const char* name,
                                       const std::string& bytes) {
    auto part = files.start(slot, name);
    if (!part.ok()) return part.error();
    std::ofstream(part.value()->path(), std::ios::binary) << bytes;
    return part.value()->finish(bytes.size());
  }
  static std::string path_of(const std::string& uri) {
    gchar* p = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string path = p ? p : "";
    g_free(p);
    return path;
  }
  static std::string read(const std::string& uri) {
    std::ifstream in(path_of(uri), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A folder as an ended instance leaves it, with its lock file (held by nobody).
  fs::path ended_instance(const std::string& id) {
    fs::create_directories(parent_ / id);
    std::ofstream(parent_ / (id + ".lock"));
    return parent_ / id;
  }
  static void file(const fs::path& path, const std::string& bytes = "audio") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void dragged(const fs::path& mark, std::chrono::hours ago) {
    file(mark, "");
    fs::last_write_time(mark, fs::file_time_type::clock::now() - ago);
  }

  fs::path parent_;
};

TEST_F(DragOut, AFileTakesItsNameOnlyOnceItIsWrittenWhole) {
  fw::DragOutFiles files(parent_.string());
  auto part = files.start("row1", "Sonnelo_A_01.wav");
  ASSERT_TRUE(part.ok()) << part.error().debug;
  const std::string bytes("RIFF\0\x01\xff tail", 12);
  std::ofstream(part.value()->path(), std::ios::binary) << bytes.substr(0, 5);
  for (const auto& entry : fs::recursive_directory_iterator(files.folder()))
    EXPECT_NE(entry.path().filename(), "Sonnelo_A_01.wav") << "a partial file under the name a drop target gets";
  std::ofstream(part.value()->path(), std::ios::binary | std::ios::app) << bytes.substr(5);
  auto uri = part.value()->finish(bytes.size());
  ASSERT_TRUE(uri.ok()) << uri.error().debug;
  EXPECT_EQ(fs::path(path_of(uri.value())).filename(), "Sonnelo_A_01.wav");
  EXPECT_EQ(uri.value().rfind("file://" + files.folder() + "/", 0), 0u) << uri.value();
  EXPECT_EQ(read(uri.value()), bytes);
  EXPECT_FALSE(fs::exists(part.value()->path()));
  EXPECT_EQ(fs::status(files.folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  auto empty = put(files, "row2", "Leer.wav", "");
  ASSERT_TRUE(empty.ok()) << empty.error().debug;
  EXPECT_EQ(fs::file_size(path_of(empty.value())), 0u);
}

TEST_F(DragOut, AFileThatIsNotWhatWasAnnouncedOrWasReplacedMeanwhileGoes) {
  struct Case {
    const char* what;
    std::string written;  // none: the engine never made the file
    bool replaced;
  };
  for (const Case& c : {Case{"short of its size", "012", false}, Case{"longer than its size", "0123456", false},
                        Case{"never made", "", false}, Case{"replaced by the slot's next file", "012345", true}}) {
    SCOPED_TRACE(c.what);
    fw::DragOutFiles files(parent_.string());
    auto part = files.start("row1", "a.wav");
    ASSERT_TRUE(part.ok());
    if (!c.written.empty()) std::ofstream(part.value()->path(), std::ios::binary) << c.written;
    auto next = c.replaced ? put(files, "row1", "b.wav", "next") : fw::Expected<std::string>(fw::Error{});
    EXPECT_FALSE(part.value()->finish(6).ok());
    EXPECT_FALSE(fs::exists(part.value()->path()));
    if (c.replaced) EXPECT_EQ(read(next.value()), "next") << "the newer file is left alone";
    else EXPECT_TRUE(fs::is_empty(files.folder())) << "nothing of it is left";
  }
}

TEST_F(DragOut, AFileThatCouldNotBeWrittenGoes) {
  fw::DragOutFiles files(parent_.string());
  auto part = files.start("row1", "a.wav");
  ASSERT_TRUE(part.ok());
  std::ofstream(part.value()->path(), std::ios::binary) << "half";
  part.value()->drop();
  EXPECT_TRUE(fs::is_empty(files.folder()));
  auto again = put(files, "row1", "a.wav", "whole");
  ASSERT_TRUE(again.ok()) << again.error().debug;
  EXPECT_EQ(read(again.value()), "whole");
}

TEST_F(DragOut, NamesStayInsideTheFolderAndBadSlotsAreRefused) {
  fw::DragOutFiles files(parent_.string());
  auto sneaky = put(files, "row1", "../../escape.wav", "x");
  ASSERT_TRUE(sneaky.ok());
  EXPECT_EQ(fs::path(path_of(sneaky.value())).parent_path().parent_path(), fs::path(files.folder()));
  EXPECT_EQ(fs::path(path_of(sneaky.value())).filename(), "_.._escape.wav");
  for (const char* slot : {"", "..", "a/b", "row 1", "x%2F"}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(put(files, slot, "a.wav", "x").ok());
  }
}

TEST_F(DragOut, ASlotsNewFileReplacesTheOldUnlessTheOldWasDragged) {
  fw::DragOutFiles files(parent_.string());
  auto first = put(files, "row1", "Sonnelo_A_01.wav", "first");
  auto second = put(files, "row1", "Sonnelo_A_01.mp3", "second");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_FALSE(fs::exists(path_of(first.value()))) << "the replaced audio's file is gone";
  files.mark_dragged(second.value());
  auto third = put(files, "row1", "Sonnelo_A_01.wav", "third");
  ASSERT_TRUE(third.ok());
  EXPECT_NE(third.value(), second.value());
  EXPECT_EQ(read(second.value()), "second") << "a program may have linked the dragged file";
  EXPECT_EQ(read(third.value()), "third");
}

TEST_F(DragOut, AtTheEndUndraggedFilesGoAndDraggedOnesStay) {
  std::string kept, gone, folder;
  {
    fw::DragOutFiles files(parent_.string());
    kept = put(files, "row1", "Sonnelo_A_01.wav", "kept").value();
    gone = put(files, "row2", "Sonnelo_B_02.wav", "gone").value();
    folder = files.folder();
    // Addresses that are not one of its finished files mark nothing.
    for (const std::string& other :
         {gone + "x", "file://" + folder + "/2/../2/Sonnelo_B_02.wav", "file://" + folder + "/2",
          "file://" + parent_.string() + "/x/2/Sonnelo_B_02.wav", std::string("https://example.org/2/x.wav")})
      files.mark_dragged(other);
    files.mark_dragged(kept);
  }
  EXPECT_EQ(read(kept), "kept");
  EXPECT_FALSE(fs::exists(path_of(gone)));
  // The next start leaves a fresh dragged file of an ended instance alone too.
  fw::DragOutFiles next(parent_.string());
  EXPECT_EQ(read(kept), "kept");
}

TEST_F(DragOut, WithNothingDraggedTheInstanceLeavesNothing) {
  {
    fw::DragOutFiles files(parent_.string());
    ASSERT_TRUE(put(files, "row1", "a.wav", "x").ok());
  }
  EXPECT_TRUE(fs::is_empty(parent_)) << "neither folder nor lock";
}

TEST_F(DragOut, TwoInstancesKeepApartAndNeitherTouchesTheOther) {
  fw::DragOutFiles one(parent_.string());
  auto a = put(one, "row1", "Sonnelo_A_01.wav", "one");
  fw::DragOutFiles two(parent_.string());  // its start-up sweep finds the first one's folder locked
  auto b = put(two, "row1", "Sonnelo_A_01.wav", "two");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(one.folder(), two.folder());
  EXPECT_EQ(read(a.value()), "one");
  EXPECT_EQ(read(b.value()), "two");
}

TEST_F(DragOut, AFolderWhoseLockIsHeldIsNeverTouched) {
  // Named as a process id that does not exist here, as an instance in another PID
  // namespace may be: only the lock tells that it runs.
  const fs::path folder = ended_instance("999999999");
  file(folder / "1/Sonnelo_A_01.wav");
  file(folder / "2.part");
  const int held = ::open((parent_ / "999999999.lock").c_str(), O_RDWR);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  { fw::DragOutFiles files(parent_.string()); }
  EXPECT_TRUE(fs::exists(folder / "1/Sonnelo_A_01.wav"));
  EXPECT_TRUE(fs::exists(folder / "2.part"));
  ::close(held);
}

TEST_F(DragOut, EndedInstancesLoseUndraggedFilesAndDraggedOnesAfterThirtyDays) {
  const fs::path ended = ended_instance("3b0d2c1e");
  file(ended / "1/never-dragged.wav");
  file(ended / "2/dragged-yesterday.wav");
  dragged(ended / "2.dragged", 24h);
  file(ended / "3/dragged-long-ago.wav");
  dragged(ended / "3.dragged", 31 * 24h);
  file(ended / "4.part");
  dragged(ended / "5.dragged", 1h);  // its file is gone already
  const fs::path expired = ended_instance("77aa");
  file(expired / "1/dragged-long-ago.wav");
  dragged(expired / "1.dragged", 31 * 24h);
  file(parent_ / "4242/row1/Sonnelo_A_01.wav");  // an earlier version's folder, without a lock
  // Links in place of instance folders are not followed.
  const fs::path elsewhere = parent_.string() + "-elsewhere";
  file(elsewhere / "1/Aufnahme.wav");
  fs::create_directory_symlink(elsewhere, parent_ / "5150");
  fs::create_directory_symlink(elsewhere, parent_ / "66bb");
  std::ofstream(parent_ / "66bb.lock");

  fw::DragOutFiles files(parent_.string());
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(parent_))
    left.insert(fs::relative(entry.path(), parent_).string());
  EXPECT_EQ(left, (std::set<std::string>{"3b0d2c1e.lock", "3b0d2c1e", "3b0d2c1e/2", "3b0d2c1e/2/dragged-yesterday.wav",
                                         "3b0d2c1e/2.dragged"}));
  EXPECT_TRUE(fs::exists(elsewhere / "1/Aufnahme.wav"));
  fs::remove_all(elsewhere);
}

}  // namespace
