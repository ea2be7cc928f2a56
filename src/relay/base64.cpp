/*
 * Encodes bytes as standard Base64 straight into the tail of an existing string. Whole groups of
 * three bytes are written from a table of character pairs, and a last group of one or two bytes is
 * written from the alphabet with padding.
 */
#include "relay/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace relay {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: three bytes become two look-ups.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  // Each 12-bit value becomes the characters of its high and low six bits, so 4095 maps to "//".
  for (unsigned v = 0; v < 4096; ++v) pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
  return pairs;
}();

}  // namespace

void append_base64(std::string& out, std::string_view bytes) {
  const std::size_t start = out.size();
  // The output is sized once from base64_size, which lets the loop write through a raw pointer: 4
  // bytes make 8 characters.
  out.resize(start + base64_size(bytes.size()));
  char* o = out.data() + start;  // written in place: bodies reach 64 MiB
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    std::memcpy(o, kPairs[v >> 12].data(), 2);
    std::memcpy(o + 2, kPairs[v & 4095].data(), 2);
  }
  const std::size_t rest = bytes.size() - i;
  // One leftover byte yields two characters and "==", and two leftover bytes yield three
  // characters and "=".
  if (rest > 0) {
    const unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0u);
    o[0] = kAlphabet[v >> 18 & 63];
    o[1] = kAlphabet[v >> 12 & 63];
    o[2] = rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    o[3] = '=';
  }
}

}  // namespace relay
