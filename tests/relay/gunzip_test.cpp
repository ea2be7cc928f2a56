// Decoding a gzip body under the relay's limit gives one answer however it is split.
#include "portal.h"
#include "relay/body_sink.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The relay keeps at most this many decoded bytes. Output past it is cut.
constexpr std::size_t kLimit = 100;

// A windowBits of 16 + MAX_WBITS makes deflate write a gzip header and trailer instead of a zlib
// wrapper. The output buffer is larger than deflateBound, so a single Z_FINISH call completes. It
// is then trimmed to total_out.
std::string gzip(const std::string& plain) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, plain.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Not very compressible, so that the deflate data is longer than a few bytes.
std::string text(std::size_t n) {
  std::string s;
  // Each letter depends on both i and i / 3, so short repeats are rare.
  for (std::size_t i = 0; s.size() < n; ++i) s += static_cast<char>('a' + (i * 7 + i / 3) % 26);
  return s;
}

// A gzip member ends with a 4-byte CRC-32 and then a 4-byte length, so size - 8 is the first CRC
// byte. Flipping one bit there breaks the checksum and leaves the data intact.
std::string bad_crc(std::string member) {
  member[member.size() - 8] ^= 0x01;
  return member;
}

struct Answer {
  std::optional<std::string> error;  // the read error the page would get
  std::string body;
  // The defaulted == compares both the error and the body, so each split must match on both.
  bool operator==(const Answer&) const = default;
};

// What the relay makes of a body that arrives in these pieces.
Answer receive(const std::vector<std::string>& pieces) {
  // The sink is created with kLimit as its cut.
  relay::BodySink sink(true, kLimit);
  bool full = false;
  for (const auto& piece : pieces) {
    const auto step = sink.add(piece);
    // A failure ends the read with the sink's error and no body.
    if (step == relay::BodySink::Step::Failed) return {sink.error(), {}};
    if (step == relay::BodySink::Step::Full) {
      full = true;
      break;
    }
  }
  // The error from finish, such as a body cut short, counts only if the sink never reported Full.
  // After the cut, nothing left in the stream is judged.
  if (auto cut_short = sink.finish(); cut_short && !full) return {cut_short, {}};
  return {std::nullopt, relay_test::from_base64(sink.take())};
}

struct Case {
  const char* name;
  std::string body;
  bool refused;
  std::string decoded;  // when not refused
};

// Each case is read whole, then split at every inner position, then byte by byte, and every
// reading must give the same answer.
TEST(Gunzip, SameAnswerHoweverTheBodyIsSplit) {
  const std::string at_limit = text(kLimit);
  const std::string garbled = [&] {
    std::string g = gzip(at_limit);
    // Flipping bits in the middle of the compressed data breaks the deflate stream itself, not
    // only the checksum.
    g[g.size() / 2] ^= 0x55;
    return g;
  }();
  // A bad checksum at exactly the limit is refused, while one past a longer cut is not. So the
  // trailer is still read when the output ends exactly at the limit.
  const Case cases[] = {
      {"shorter than the limit", gzip(text(40)), false, text(40)},
      {"exactly the limit", gzip(at_limit), false, at_limit},
      {"longer than the limit is cut", gzip(text(300)), false, at_limit},
      {"two members up to the limit", gzip(text(60)) + gzip(text(40)), false, text(60) + text(40)},
      {"a second member past the limit is cut", gzip(at_limit) + gzip("x"), false, at_limit},
      {"a bad checksum", bad_crc(gzip(text(40))), true, ""},
      {"a bad checksum at exactly the limit", bad_crc(gzip(at_limit)), true, ""},
      {"a bad checksum beyond the cut is not read", bad_crc(gzip(text(300))), false, at_limit},
      {"garbled data", garbled, true, ""},
      {"a member cut short", gzip(text(40)).substr(0, 20), true, ""},
      {"a trailer cut short at the limit", gzip(at_limit).substr(0, gzip(at_limit).size() - 3), true, ""},
      {"garbage after a member", gzip(text(40)) + "junk", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer whole = receive({c.body});
    EXPECT_EQ(whole.error.has_value(), c.refused) << whole.error.value_or("");
    if (!c.refused) {
      EXPECT_EQ(whole.body, c.decoded);
    }
    // The split points include every position inside the header, the data and the trailer.
    for (std::size_t at = 1; at < c.body.size(); ++at) {
      SCOPED_TRACE("split at " + std::to_string(at));
      EXPECT_EQ(receive({c.body.substr(0, at), c.body.substr(at)}), whole);
    }
    std::vector<std::string> bytes;
    for (char b : c.body) bytes.emplace_back(1, b);
    EXPECT_EQ(receive(bytes), whole) << "byte by byte";
  }
}

}  // namespace
