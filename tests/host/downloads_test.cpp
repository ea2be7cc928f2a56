#include "framework/downloads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(Downloads, NeverOverwriteAnExistingFile) {
  const fs::path dir = fs::temp_directory_path() / ("sonnelo-dl-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "Sonnelo_a.wav") << "mine";
  EXPECT_EQ(fw::reserve_unique_file(dir, "Sonnelo_a.wav"), (dir / "Sonnelo_a (1).wav").string());
  EXPECT_EQ(fw::reserve_unique_file(dir, "Sonnelo_a.wav"), (dir / "Sonnelo_a (2).wav").string());
  EXPECT_EQ(fw::reserve_unique_file(dir, "README"), (dir / "README").string());
  EXPECT_EQ(fw::reserve_unique_file(dir, "README"), (dir / "README (1)").string());
  std::ifstream in(dir / "Sonnelo_a.wav");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "mine");
  fs::remove_all(dir);
}

TEST(Downloads, PageNamesCannotLeaveTheFolder) {
  EXPECT_EQ(fw::safe_file_name("../../.bashrc"), "_.._.bashrc");
  EXPECT_EQ(fw::safe_file_name(".hidden"), "hidden");
  EXPECT_EQ(fw::safe_file_name(""), "download");
  EXPECT_EQ(fw::safe_file_name("Sonnelo_Rachel_hallo_01.wav"), "Sonnelo_Rachel_hallo_01.wav");
}

}  // namespace
