// Window tests under Xvfb: windows are placed, raised and maximized by a window
// manager, and bare Xvfb has none, so each suite starts openbox and ends it.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>

class WithWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(g_getenv("DISPLAY"), nullptr) << "these tests need an X display (xvfb-run)";
    const gchar* argv[] = {"openbox", nullptr};
    g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &wm_, nullptr);
    g_usleep(500 * 1000);
  }
  static void TearDownTestSuite() {
    if (wm_) kill(wm_, SIGTERM);
  }

 private:
  inline static GPid wm_ = 0;
};
