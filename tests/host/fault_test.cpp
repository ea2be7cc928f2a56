// The real program, started without a display, takes the fault path.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The environment holds only HOME and XDG_DATA_HOME, so no display variable reaches the program.
// The test expects exit code 7 and a report on stderr.
TEST(FaultPath, AFailedBuildReportsAndEndsWithCode7) {
  const gchar* argv[] = {SONNELO_BIN, "--ignored-argument", nullptr};
  const gchar* envp[] = {"HOME=/tmp", "XDG_DATA_HOME=/tmp/sonnelo-fault-test", nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), const_cast<gchar**>(envp), G_SPAWN_DEFAULT,
                           nullptr, nullptr, &out, &err, &status, nullptr));
  const std::string stderr_text = err;
  g_free(out);
  g_free(err);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // rfind from position 0 returning 0 means that stderr starts with the message.
  EXPECT_EQ(stderr_text.rfind("Kestrin App konnte nicht gestartet werden: ", 0), 0u) << stderr_text;
  EXPECT_NE(stderr_text.find("display"), std::string::npos) << stderr_text;
}

}  // namespace
