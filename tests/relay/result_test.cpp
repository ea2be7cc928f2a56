/*
 * Checks two pieces of the relay directly: append_base64 against the standard alphabet with '='
 * padding, and to_json_text, whose record holds the status, the headers as one object and the
 * base64 body.
 */
#include "relay/base64.h"
#include "relay/relay.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, StandardAlphabetWithPadding) {
  // The byte rows cover values 0, 62 and 63 of the alphabet: 0xfb 0xef 0xbe splits into four 6-bit
  // groups of 62, and 0xff 0xff 0xff into four of 63.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
      {std::string("\xfb\xef\xbe", 3), "++++"},
      {std::string("\xff\xff\xff", 3), "////"},
  };
  for (const auto& [bytes, text] : cases) {
    std::string out;
    relay::append_base64(out, bytes);
    EXPECT_EQ(out, text) << text;
  }
}

// The body is already base64: eight characters with one '=' pad stand for five bytes, a NUL among
// them.
relay::Response sample() {
  return relay::Response{404, {{"content-type", "text/plain"}, {"set-cookie", "a=1"}}, "bm8AcGU="};  // "no\0pe"
}

const char* const kSampleRecord = R"({"status": 404,
    "headers": {"content-type": "text/plain", "set-cookie": "a=1"}, "body": "bm8AcGU="})";

TEST(ResultRecord, StatusHeadersAndBase64Body) {
  EXPECT_EQ(nlohmann::json::parse(relay::to_json_text(sample())), nlohmann::json::parse(kSampleRecord));
  EXPECT_EQ(nlohmann::json::parse(relay::to_json_text(relay::Response{204, {}, ""})),
            nlohmann::json::parse(R"({"status": 204, "headers": {}, "body": ""})"));
}

// Beyond parsed equality, the text must be compact and keep the order status, headers, body.
TEST(ResultRecord, TextKeepsTheFieldOrder) {
  const std::string text = relay::to_json_text(sample());
  EXPECT_EQ(text.rfind(R"({"status":404,"headers":{)", 0), 0u) << text;
  EXPECT_NE(text.find(R"(},"body":"bm8AcGU="})"), std::string::npos) << text;
  EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(kSampleRecord));
}

}  // namespace
