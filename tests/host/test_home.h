// The folder a real-window test gives the program as its home.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

// The engine's helper processes can still be removing their own files in the folder
// as they end, so a removal that loses that race tries again.
inline void remove_test_home(const std::filesystem::path& home) {
  for (int tries = 0; tries < 50; ++tries) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    if (!ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
