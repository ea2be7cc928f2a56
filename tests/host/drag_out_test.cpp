#include "framework/drag_out_files.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class DragOut : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = fs::temp_directory_path() / ("sonnelo-drag-out-" + std::to_string(::getpid()));
    fs::remove_all(parent_);
  }
  void TearDown() override { fs::remove_all(parent_); }

  static fw::Expected<std::string> put(fw::DragOutFiles& files, const char* slot, const char* name,
                                       const std::string& bytes) {
    GInputStream* in = g_memory_input_stream_new_from_data(g_memdup2(bytes.data(), bytes.size()),
                                                           static_cast<gssize>(bytes.size()), g_free);
    auto uri = files.put(slot, name, in);
    g_object_unref(in);
    return uri;
  }
  static std::string read(const std::string& uri) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::ifstream in(path, std::ios::binary);
    g_free(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path parent_;
};

TEST_F(DragOut, AFileHoldsTheBytesUnderItsNameAndASlotsNewFileReplacesTheOld) {
  fw::DragOutFiles files(parent_.string());
  auto first = put(files, "row1", "Sonnelo_A_01.wav", std::string("RIFF\0\x01\xff", 7));
  ASSERT_TRUE(first.ok()) << first.error().debug;
  EXPECT_EQ(first.value(), "file://" + files.folder() + "/row1/Sonnelo_A_01.wav");
  EXPECT_EQ(read(first.value()), std::string("RIFF\0\x01\xff", 7));
  EXPECT_EQ(fs::status(files.folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  auto other = put(files, "row2", "Sonnelo_B_02.mp3", "ID3");
  auto again = put(files, "row1", "Sonnelo_A_01.mp3", "new audio");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(fs::exists(files.folder() + "/row1/Sonnelo_A_01.wav")) << "the replaced audio's file is gone";
  EXPECT_EQ(read(again.value()), "new audio");
  EXPECT_EQ(read(other.value()), "ID3");

  files.remove_all();
  EXPECT_FALSE(fs::exists(files.folder()));
}

TEST_F(DragOut, NamesStayInsideTheSlotAndBadSlotsAreRefused) {
  fw::DragOutFiles files(parent_.string());
  auto sneaky = put(files, "row1", "../../escape.wav", "x");
  ASSERT_TRUE(sneaky.ok());
  EXPECT_EQ(sneaky.value(), "file://" + files.folder() + "/row1/_.._escape.wav");
  for (const char* slot : {"", "..", "a/b", "row 1", "x%2F"}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(put(files, slot, "a.wav", "x").ok());
  }
}

TEST_F(DragOut, FoldersOfEndedProcessesAreRemovedAtTheStart) {
  fs::create_directories(parent_ / "999999999");  // no such process
  fs::create_directories(parent_ / "1");           // init runs on
  fs::create_directories(parent_ / "notes");       // not a process's
  fw::DragOutFiles files(parent_.string());
  EXPECT_FALSE(fs::exists(parent_ / "999999999"));
  EXPECT_TRUE(fs::exists(parent_ / "1"));
  EXPECT_TRUE(fs::exists(parent_ / "notes"));
}

TEST_F(DragOut, TheDestructorRemovesTheFiles) {
  std::string folder;
  {
    fw::DragOutFiles files(parent_.string());
    ASSERT_TRUE(put(files, "row1", "a.wav", "x").ok());
    folder = files.folder();
    ASSERT_TRUE(fs::exists(folder));
  }
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
