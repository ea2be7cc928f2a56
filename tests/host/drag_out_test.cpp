/*
 * Tests DragOutFiles, which keeps the files an instance offers for dragging out in a folder of its
 * own under a parent folder, with a lock file beside it. start(slot, name) gives a part whose path
 * the test writes to; finish(size) renames it to its final name and returns a file URI, or fails
 * and removes it, while drop discards it. mark_dragged records a URI whose file must outlive the
 * instance. Building one sweeps the folders of ended instances whose locks are free, and
 * destroying it clears its own undragged files. Each test gets a fresh data folder, and
 * folder_tree snapshots compare contents before and after.
 */
#include "framework/drag_out_files.h"

#include "folder_tree.h"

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
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Ids of the form the program gives its instances.
const std::string kIdA = "3b0d2c1e-5f4a-4c7b-9e21-0a6d8f3c4b5e";
const std::string kIdB = "77aa0c4e-1d2b-4e8f-a3c5-6b7d8e9f0a1b";
const std::string kIdC = "42420000-aaaa-4bbb-8ccc-dddddddddddd";

class DragOut : public ::testing::Test {
 protected:
  // The drag-out folder lies in a data folder, beside the engine's stored data, as it
  // does in the program's own.
  void SetUp() override {
    // Only the data folder is made; the drag-out folder under it is left for DragOutFiles or for a
    // test that plants something in its place.
    data_ = fs::temp_directory_path() / ("sonnelo-drag-out-" + std::to_string(::getpid()));
    parent_ = data_ / "drag-out";
    fs::remove_all(data_);
    fs::create_directories(data_);
  }
  void TearDown() override { fs::remove_all(data_); }

  // A file as the engine writes it: under the part's name, then finished.
  static fw::Expected<std::string> put(fw::DragOutFiles& files, const char* slot, const char* name,
                                       const std::string& bytes) {
    // Gives start's error, or else finish's result, which is the finished file's URI.
    auto part = files.start(slot, name);
    if (!part.ok()) return part.error();
    std::ofstream(part.value()->path(), std::ios::binary) << bytes;
    return part.value()->finish(bytes.size());
  }
  static std::string path_of(const std::string& uri) {
    // A URI that is not a file URI gives null here, which becomes an empty path.
    gchar* p = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string path = p ? p : "";
    g_free(p);
    return path;
  }
  static std::string read(const std::string& uri) { return file_bytes(path_of(uri)); }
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
  // An empty marker whose modification time is set back by `ago`; the sweep judges a dragged
  // file's age by it, keeping one dragged 24 hours ago and removing one dragged 31 days ago.
  static void dragged(const fs::path& mark, std::chrono::hours ago) {
    file(mark, "");
    fs::last_write_time(mark, fs::file_time_type::clock::now() - ago);
  }
  // Entries come back as strings: a folder by its path, a file as "path: contents" and a link as
  // "path -> target".
  static std::set<std::string> tree(const fs::path& root) { return folder_tree(root); }
  // A folder of the user's that a planted link leads to.
  fs::path user_folder() {
    const fs::path music = data_ / "Musik";
    file(music / "Album/song.mp3", "ID3 song");
    file(music / "cover.jpg", "JFIF cover");
    return music;
  }

  fs::path data_, parent_;
};

TEST_F(DragOut, AFileTakesItsNameOnlyOnceItIsWrittenWhole) {
  fw::DragOutFiles files(parent_.string());
  auto part = files.start("row1", "Sonnelo_A_01.wav");
  ASSERT_TRUE(part.ok()) << part.error().debug;
  // The length constructor keeps the embedded NUL and the bytes after it, 12 in all.
  const std::string bytes("RIFF\0\x01\xff tail", 12);
  std::ofstream(part.value()->path(), std::ios::binary) << bytes.substr(0, 5);
  // With only the first five bytes written, nothing in the folder may carry the final name yet.
  for (const auto& entry : fs::recursive_directory_iterator(files.folder()))
    EXPECT_NE(entry.path().filename(), "Sonnelo_A_01.wav") << "a partial file under the name a drop target gets";
  std::ofstream(part.value()->path(), std::ios::binary | std::ios::app) << bytes.substr(5);
  // Finishing with the full length gives the file its name under the instance folder and leaves no
  // part behind.
  auto uri = part.value()->finish(bytes.size());
  ASSERT_TRUE(uri.ok()) << uri.error().debug;
  EXPECT_EQ(fs::path(path_of(uri.value())).filename(), "Sonnelo_A_01.wav");
  EXPECT_EQ(uri.value().rfind("file://" + files.folder() + "/", 0), 0u) << uri.value();
  EXPECT_EQ(read(uri.value()), bytes);
  EXPECT_FALSE(fs::exists(part.value()->path()));
  // The instance folder is open to its owner alone.
  EXPECT_EQ(fs::status(files.folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  // A zero-length file finishes like any other.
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
    // Without replacement, a placeholder holding an error stands in and is never read.
    auto next = c.replaced ? put(files, "row1", "b.wav", "next") : fw::Expected<std::string>(fw::Error{});
    // The part holds 3, 7, 0 or, once replaced, someone else's bytes, none matching the announced
    // 6, so finish fails and the part goes.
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
  // drop removes the half-written part, and the same slot and name work again afterwards.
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
  // The file lies in a slot folder directly under the instance folder, and its path separators
  // became underscores.
  EXPECT_EQ(fs::path(path_of(sneaky.value())).parent_path().parent_path(), fs::path(files.folder()));
  EXPECT_EQ(fs::path(path_of(sneaky.value())).filename(), "_.._escape.wav");
  // Slot names that are empty, parent references, or hold a slash, a space or a percent sign are
  // refused.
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
  // A new file in a slot removes the slot's previous undragged file.
  EXPECT_FALSE(fs::exists(path_of(first.value()))) << "the replaced audio's file is gone";
  files.mark_dragged(second.value());
  auto third = put(files, "row1", "Sonnelo_A_01.wav", "third");
  ASSERT_TRUE(third.ok());
  // Once the old file was dragged, the new one gets another address, and the old one is kept.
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
  // With no dragged file left, the instance removes its folder and its lock.
  EXPECT_TRUE(fs::is_empty(parent_)) << "neither folder nor lock";
}

TEST_F(DragOut, TwoInstancesKeepApartAndNeitherTouchesTheOther) {
  fw::DragOutFiles one(parent_.string());
  auto a = put(one, "row1", "Sonnelo_A_01.wav", "one");
  // The second instance must find the first one's folder locked and leave it, working in a folder
  // of its own.
  fw::DragOutFiles two(parent_.string());  // its start-up sweep finds the first one's folder locked
  auto b = put(two, "row1", "Sonnelo_A_01.wav", "two");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(one.folder(), two.folder());
  EXPECT_EQ(read(a.value()), "one");
  EXPECT_EQ(read(b.value()), "two");
}

TEST_F(DragOut, AFolderWhoseLockIsHeldIsNeverTouched) {
  // Its instance may run in another PID namespace over the same folder: only the lock
  // tells that it runs.
  const fs::path folder = ended_instance(kIdA);
  file(folder / "1/Sonnelo_A_01.wav");
  file(folder / "2.part");
  // The test holds an exclusive flock on the lock through its own descriptor, as a running
  // instance would.
  const int held = ::open((parent_ / (kIdA + ".lock")).c_str(), O_RDWR);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  { fw::DragOutFiles files(parent_.string()); }
  EXPECT_TRUE(fs::exists(folder / "1/Sonnelo_A_01.wav"));
  EXPECT_TRUE(fs::exists(folder / "2.part"));
  ::close(held);
}

TEST_F(DragOut, EndedInstancesLoseUndraggedFilesAndDraggedOnesAfterThirtyDays) {
  const fs::path ended = ended_instance(kIdA);
  file(ended / "1/never-dragged.wav");
  file(ended / "2/dragged-yesterday.wav");
  dragged(ended / "2.dragged", 24h);
  file(ended / "3/dragged-long-ago.wav");
  dragged(ended / "3.dragged", 31 * 24h);
  file(ended / "4.part");
  dragged(ended / "5.dragged", 1h);  // its file is gone already
  const fs::path expired = ended_instance(kIdB);
  file(expired / "1/dragged-long-ago.wav");
  dragged(expired / "1.dragged", 31 * 24h);
  file(parent_ / kIdC / "1/Sonnelo_A_01.wav");  // its lock is gone: no instance holds it

  fw::DragOutFiles files(parent_.string());
  const std::string a = kIdA;
  // Left are only the lock and the folder, keeping slot 2 with its recent marker; the
  // never-dragged file, the long-dragged file with its marker, the part and the orphan marker go;
  // kIdB goes entirely with its lock, and so does kIdC, whose lock is missing.
  EXPECT_EQ(tree(parent_), (std::set<std::string>{a + ".lock: ", a, a + "/2", a + "/2/dragged-yesterday.wav: audio",
                                                   a + "/2.dragged: "}));
}

// Free locks and folders of names the program never makes, planted beside a running
// instance: none of them is taken for an ended instance's.
TEST_F(DragOut, NamesThatAreNotAnInstancesAreLeftAlone) {
  struct Case {
    const char* what;
    std::string lock, folder;  // either may be none
  };
  // The id in upper case, which the program never makes, must not count as an instance's.
  const std::string upper = "3B0D2C1E-5F4A-4C7B-9E21-0A6D8F3C4B5E";
  for (const Case& c : {Case{"a lock naming the drag-out folder", "..lock", ""},
                        Case{"a lock naming the data folder", "...lock", ""},
                        Case{"a lock beside a folder of another name", "Projekt.lock", "Projekt"},
                        Case{"an id in upper case", upper + ".lock", upper},
                        Case{"an id cut short", kIdA.substr(0, 35) + ".lock", kIdA.substr(0, 35)},
                        Case{"a folder of a process id", "", "4242"}}) {
    SCOPED_TRACE(c.what);
    // The engine's data beside the drag-out folder must come out of the sweep untouched.
    file(data_ / "localstorage/app.localstorage", "the engine's stored data");
    fw::DragOutFiles running(parent_.string());
    auto finished = put(running, "row1", "Sonnelo_A_01.wav", "running");
    ASSERT_TRUE(finished.ok()) << finished.error().debug;
    if (!c.lock.empty()) file(parent_ / c.lock, "");
    if (!c.folder.empty()) file(parent_ / c.folder / "1/Szene 1.wav", "take");
    // The snapshot includes the running instance's files and the planted names; an instance
    // started and ended afterwards must leave it exactly so.
    const std::set<std::string> before = tree(data_);

    { fw::DragOutFiles next(parent_.string()); }
    EXPECT_EQ(tree(data_), before);
    EXPECT_EQ(read(finished.value()), "running");
    // Each case starts from an empty data folder.
    fs::remove_all(data_);
  }
}

// A link in place of the drag-out folder leads to the user's files: neither the sweep
// nor an instance's life, from its first file to its end, touches what lies there.
TEST_F(DragOut, ADragOutFolderThatIsALinkOrNoFolderIsLeftAlone) {
  struct Case {
    const char* what;
    bool link;  // else a plain file stands in its place
    const char* error;
  };
  for (const Case& c : {Case{"a link to a user's folder", true, "is a symbolic link"},
                        Case{"a plain file", false, "is not a folder"}}) {
    SCOPED_TRACE(c.what);
    const fs::path music = user_folder();
    // A former instance's folder, copied there by the user.
    file(music / kIdA / "1/take.wav");
    file(music / (kIdA + ".lock"), "");
    fs::create_directories(data_);
    // The user's folder holds what looks like an ended instance, with a free lock, that a sweep
    // through the link would clear.
    if (c.link) fs::create_directory_symlink(music, parent_);
    else file(parent_, "not a folder");
    const std::set<std::string> before = tree(data_);

    {
      fw::DragOutFiles files(parent_.string());
      EXPECT_EQ(tree(data_), before) << "after the sweep";
      auto refused = put(files, "row1", "Sonnelo_A_01.wav", "audio");
      ASSERT_FALSE(refused.ok());
      // The refusal names the path and whether it is a link or not a folder.
      EXPECT_NE(refused.error().debug.find(parent_.string() + ": it " + c.error), std::string::npos)
          << refused.error().debug;
    }
    EXPECT_EQ(tree(data_), before) << "after the instance ended";
    fs::remove_all(data_);
  }
}

TEST_F(DragOut, LinksInOrInPlaceOfAnInstancesFolderAreNeverFollowed) {
  const fs::path music = user_folder();
  const fs::path song = music / "Album/song.mp3";
  // Named as instances' folders, with a free lock and without one.
  fs::create_directories(parent_);
  // Named like instance folders, one with a free lock and one without; the sweep must take neither
  // link for a folder of its own.
  fs::create_directory_symlink(music, parent_ / kIdA);
  file(parent_ / (kIdA + ".lock"), "");
  fs::create_directory_symlink(music, parent_ / kIdB);
  // Inside an ended instance's folder, in place of its entries and its lock.
  const fs::path ended = ended_instance(kIdC);
  // Inside an ended instance, links stand in for a slot folder, a part, a dragged slot and its
  // marker.
  fs::create_directory_symlink(music / "Album", ended / "1");
  fs::create_symlink(song, ended / "2.part");
  fs::create_directory_symlink(music, ended / "3");
  fs::create_symlink(song, ended / "3.dragged");
  const std::string other = "9c1f6a2b-3d4e-4f50-8a6b-7c8d9e0f1a2b";
  file(parent_ / other / "1/take.wav");
  // A lock that is a link does not make its folder an ended instance's, so the folder with the
  // take stays.
  fs::create_symlink(song, parent_ / (other + ".lock"));
  const std::set<std::string> user = tree(music), planted = tree(parent_);

  fw::DragOutFiles files(parent_.string());
  EXPECT_EQ(tree(music), user);
  // Even the links themselves are kept, not only what they point to.
  EXPECT_EQ(tree(parent_), planted) << "a link is not the program's own, nor is a folder locked through one";
}

TEST_F(DragOut, TheEndOfAnInstanceFollowsNoLinkInItsFolder) {
  const fs::path music = user_folder();
  const std::set<std::string> user = tree(music);
  std::string folder;
  {
    fw::DragOutFiles files(parent_.string());
    ASSERT_TRUE(put(files, "row1", "a.wav", "x").ok());
    folder = files.folder();
    fs::create_directory_symlink(music, fs::path(folder) / "7");
    fs::create_symlink(music / "cover.jpg", fs::path(folder) / "8.part");
  }
  EXPECT_EQ(tree(music), user);
  // At the end the instance removes its own file but leaves the links, unfollowed and in place,
  // along with the folder holding them.
  EXPECT_EQ(tree(folder),
            (std::set<std::string>{"7 -> " + music.string(), "8.part -> " + (music / "cover.jpg").string()}));
}

// Moved elsewhere while an instance runs, with a link to it in its place: the instance
// clears its own folder where that now lies, and nothing else there.
TEST_F(DragOut, AnInstanceWhoseDragOutFolderWasMovedClearsOnlyItsOwnFolderWhereItNowLies) {
  const fs::path moved = data_ / "Archiv";
  const fs::path music = user_folder();
  const std::set<std::string> user = tree(music);
  {
    fw::DragOutFiles files(parent_.string());
    ASSERT_TRUE(put(files, "row1", "Sonnelo_A_01.wav", "audio").ok());
    // The drag-out folder moves while the instance holds it, and a link to the user's folder takes
    // its old place.
    fs::rename(parent_, moved);
    fs::create_directory_symlink(music, parent_);
    file(moved / "notizen.txt", "foreign");
  }
  // The instance clears its folder and lock at the new place, keeping the foreign note, and never
  // follows the link.
  EXPECT_EQ(tree(moved), (std::set<std::string>{"notizen.txt: foreign"}));
  EXPECT_EQ(tree(music), user);
}

TEST_F(DragOut, WhatIsNotTheProgramsOwnStaysInAnEndedInstancesFolder) {
  const fs::path ended = ended_instance(kIdA);
  file(ended / "1/never-dragged.wav");
  file(ended / "2.part");
  file(ended / "notizen.txt", "foreign");
  file(ended / "3.wav", "foreign");
  file(ended / "4x/take.wav", "foreign");
  file(ended / "5.dragged.bak", "foreign");
  fs::create_directories(ended / "6.part");  // a part file is no folder

  fw::DragOutFiles files(parent_.string());
  const std::string a = kIdA;
  // Only the program's own forms go: numbered slot folders, numbered part files and markers;
  // foreign names stay, a part that is a folder stays, and the lock stays as the folder is not
  // empty.
  EXPECT_EQ(tree(parent_), (std::set<std::string>{a + ".lock: ", a, a + "/notizen.txt: foreign", a + "/3.wav: foreign",
                                                   a + "/4x", a + "/4x/take.wav: foreign",
                                                   a + "/5.dragged.bak: foreign", a + "/6.part"}));
}

}  // namespace
