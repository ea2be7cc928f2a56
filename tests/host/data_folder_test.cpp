/*
 * Checks that the data and cache folders follow XDG_DATA_HOME and XDG_CACHE_HOME only when these
 * are absolute, falling back under the home folder otherwise and creating the folder in either
 * case. It also checks that the runtime folder is empty unless XDG_RUNTIME_DIR is absolute.
 */
#include "framework/data_folder.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A base folder counts only as an absolute path: a relative one would put the program's
// folders wherever it was started.
TEST(DataFolder, ARelativeBaseFolderIsIgnored) {
  // The process id keeps concurrent runs from sharing folders.
  const fs::path root = fs::temp_directory_path() / ("sonnelo-data-folder-" + std::to_string(::getpid()));
  const std::string id = "de.example.data-folder-test-" + std::to_string(::getpid());
  const std::string home = g_get_home_dir();
  const struct {
    const char* variable;
    std::string value, folder;
  } cases[] = {
      {"XDG_DATA_HOME", (root / "data").string(), (root / "data").string() + "/" + id},
      {"XDG_DATA_HOME", "data", home + "/.local/share/" + id},
      {"XDG_CACHE_HOME", "./cache", home + "/.cache/" + id},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    g_setenv(c.variable, c.value.c_str(), TRUE);
    auto made = std::string(c.variable) == "XDG_DATA_HOME" ? fw::app_data_folder(id) : fw::app_cache_folder(id);
    // Unset right after the call, so later cases and tests see the default again.
    g_unsetenv(c.variable);
    ASSERT_TRUE(made.ok()) << made.error().debug;
    EXPECT_EQ(made.value(), c.folder);
    EXPECT_TRUE(fs::is_directory(c.folder));
    fs::remove(c.folder);
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "data")) << "nothing in the working folder";
  g_setenv("XDG_RUNTIME_DIR", "run", TRUE);
  // A relative runtime folder gives an empty result, just as an unset one does below.
  EXPECT_EQ(fw::user_runtime_folder(), "");
  g_setenv("XDG_RUNTIME_DIR", "/run/user/1000", TRUE);
  EXPECT_EQ(fw::user_runtime_folder(), "/run/user/1000");
  g_unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(fw::user_runtime_folder(), "");
  fs::remove_all(root);
}

}  // namespace
