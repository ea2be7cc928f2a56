#include "relay/base64.h"
#include "relay/base64_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes that differ from one block of three to the next, so that a block encoded twice,
// lost or out of turn changes the text.
std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::string whole(std::string_view bytes) {
  std::string text;
  relay::append_base64(text, bytes);
  return text;
}

TEST(Base64Writer, SameTextHoweverTheBodyIsSplit) {
  constexpr std::size_t kBlock = 3 * 64 * 1024;  // the writer's hand-over size
  struct Case {
    std::size_t size;
    std::size_t piece;
  };
  const Case cases[] = {
      {0, 1},                 {2, 1},                 {1000, 7},
      {kBlock, kBlock},       {kBlock + 1, 4096},     {kBlock + 2, kBlock + 2},
      {kBlock - 1, 16384},    {20 * kBlock + 5, 65537},  // more blocks than wait at once
      {20 * kBlock, 1},
  };
  for (const auto& c : cases) {
    const std::string bytes = pattern(c.size);
    relay::Base64Writer writer(c.size % 2 == 0 ? relay::base64_size(c.size) : 0);
    for (std::size_t at = 0; at < bytes.size(); at += c.piece) writer.write(std::string_view(bytes).substr(at, c.piece));
    EXPECT_EQ(writer.finish(), whole(bytes)) << c.size << " bytes in pieces of " << c.piece;
  }
}

TEST(Base64Writer, EndsWithoutFinishWhileBlocksWait) {
  const std::string bytes = pattern(30 * 3 * 64 * 1024);
  relay::Base64Writer writer(0);
  writer.write(bytes);  // a transfer that failed here: the writer must end quietly
}

}  // namespace
