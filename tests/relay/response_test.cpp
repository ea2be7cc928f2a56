// What the page gets back: status, normalised headers, decoded and bounded body.
#include "portal.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using relay_test::body_bytes;
using relay_test::must_exchange;
using relay_test::portal_request;

// Matches the name exactly, so only the lower-cased form is found, and returns the first value or
// nullopt.
std::optional<std::string> header(const relay::Response& response, const std::string& name) {
  for (const auto& [key, value] : response.headers)
    if (key == name) return value;
  return std::nullopt;
}

// The server's repeating body: byte i is i % 251.
bool is_pattern(const std::string& body) {
  // Both sides compare as unsigned numbers, so byte 251 must be 0 and byte 255 must be 4.
  for (std::size_t i = 0; i < body.size(); ++i)
    if (static_cast<unsigned char>(body[i]) != i % 251) return false;
  return true;
}

// 4xx and 5xx statuses come back as ordinary responses with their headers and body, not as
// failures.
TEST(Response, ErrorStatusesAreResults) {
  for (int code : {400, 404, 500, 503}) {
    const auto response = must_exchange(portal_request("GET", "/status/" + std::to_string(code)));
    EXPECT_EQ(response.status, code);
    EXPECT_EQ(header(response, "x-status"), std::to_string(code));
    EXPECT_EQ(body_bytes(response), "status " + std::to_string(code));
  }
}

// A 204 must give an empty base64 body and a record whose body is the empty string, not null or
// absent.
TEST(Response, NoContentHasAnEmptyBody) {
  const auto response = must_exchange(portal_request("GET", "/status/204"));
  EXPECT_EQ(response.status, 204);
  EXPECT_EQ(response.base64(), "");
  EXPECT_EQ(nlohmann::json::parse(relay::to_json_text(response))["body"], "");
}

// A body is written behind the record's head while it arrives; the record reads as one
// whose head is put in front of the body afterwards.
TEST(Response, TheRecordWrittenAroundTheArrivingBodyIsTheRecordOfItsParts) {
  // Runs for a plain error body and a gzip-decoded one and requires a nonzero body_at. Rebuilding
  // the response from its status, headers and a copy of its base64 text must serialise to exactly
  // the same record.
  for (const char* path : {"/status/404", "/gzip"}) {
    const auto response = must_exchange(portal_request("GET", path));
    ASSERT_GT(response.body_at, 0u) << path;
    const relay::Response parts{response.status, response.headers, std::string(response.base64())};
    const std::string record = relay::to_json_text(response);
    EXPECT_EQ(record, relay::to_json_text(parts)) << path;
    const auto json = nlohmann::json::parse(record);
    EXPECT_EQ(json["status"], response.status) << path;
    EXPECT_EQ(json["body"], std::string(response.base64())) << path;
  }
}

// Up to 89 MB of text: a body of announced length becomes the record in its own buffer,
// neither moved for the head nor copied for the record's end.
TEST(Response, ABodyOfAnnouncedLengthBecomesTheRecordWhereItWasWritten) {
  // Comparing data() before and after moving the response into to_json_text shows the record
  // reuses the buffer of the 1,000,000-byte body.
  auto response = must_exchange(portal_request("GET", "/big?n=1000000"));
  const char* written = response.text.data();
  EXPECT_EQ(relay::to_json_text(std::move(response)).data(), written);
}

// A HEAD reply keeps its Content-Length header even though no body follows.
TEST(Response, HeadHasNoBody) {
  const auto response = must_exchange(portal_request("HEAD", "/echo"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.base64(), "");
  EXPECT_TRUE(header(response, "content-length").has_value());
}

// Names must arrive lower-cased and unique, values trimmed, and only the first value of a repeated
// name kept. A name is dropped when that first value is not ASCII, as x-utf8, x-latin and x-late
// show.
TEST(Response, HeadersLowerCasedWithTheirFirstPlainValue) {
  const auto response = must_exchange(portal_request("GET", "/odd-headers"));
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"set-cookie", "a=1"},
      {"x-pad", "padded value"},
      {"x-mixed-case", "Mixed"},
      {"x-dup", "first"},
      {"x-empty", ""},
      {"content-length", "3"},
      {"x-utf8", std::nullopt},
      {"x-latin", std::nullopt},
      {"x-late", std::nullopt},  // its first value is not ASCII; the later one does not count
      {"X-Mixed-Case", std::nullopt},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(header(response, name), value) << name;
  std::set<std::string> names;
  // Inserting into a set fails on a repeat, so each name may appear only once.
  for (const auto& [name, value] : response.headers) EXPECT_TRUE(names.insert(name).second) << name;
}

TEST(Response, GzipBodiesArriveDecoded) {
  for (const char* path : {"/gzip", "/gzip?enc=x-gzip", "/gzip?enc=GZIP"}) {
    // Decoding must happen for gzip, x-gzip and GZIP alike, even when the page asked for identity.
    // The expected text is 11,000 bytes, and content-encoding and content-length must be gone.
    for (bool page_encoding : {false, true}) {
      auto request = portal_request("GET", path);
      if (page_encoding) request.headers = {{"Accept-Encoding", "identity"}};
      const auto response = must_exchange(request);
      std::string expected;
      for (int i = 0; i < 1000; ++i) expected += "hello gzip ";
      EXPECT_EQ(body_bytes(response), expected) << path;
      EXPECT_FALSE(header(response, "content-encoding")) << path;
      EXPECT_FALSE(header(response, "content-length")) << path;
      EXPECT_EQ(header(response, "content-type"), "text/plain") << path;
    }
  }
}

TEST(Response, GzipWithoutABodyIsNoError) {
  const auto response = must_exchange(portal_request("HEAD", "/gzip"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.base64(), "");
  EXPECT_FALSE(header(response, "content-encoding"));
}

// 70,000,000 bytes exceed the 67,108,864-byte limit. With Content-Length framing and with close
// framing alike, the result is status 200 and exactly the first limit bytes of the pattern.
TEST(Response, LongBodiesAreCutAtTheLimitWithoutError) {
  for (const char* framing : {"length", "close"}) {
    const auto response = must_exchange(portal_request("GET", "/big?n=70000000&framing=" + std::string(framing)));
    EXPECT_EQ(response.status, 200);
    const std::string body = body_bytes(response);
    ASSERT_EQ(body.size(), relay::kBodyLimit) << framing;
    EXPECT_TRUE(is_pattern(body)) << framing;
  }
  ASSERT_EQ(relay::kBodyLimit, 67108864u);
}

TEST(Response, BodiesUpToTheLimitArriveWhole) {
  // Sizes of one byte, just over a million and exactly the limit must arrive uncut.
  for (std::size_t size : {std::size_t{1}, std::size_t{1000003}, relay::kBodyLimit}) {
    const auto response = must_exchange(portal_request("GET", "/big?n=" + std::to_string(size)));
    const std::string body = body_bytes(response);
    EXPECT_EQ(body.size(), size);
    EXPECT_TRUE(is_pattern(body));
  }
}

// The limit applies to decoded bytes: the compressed reply expands to zeros and is cut at
// kBodyLimit.
TEST(Response, DecodedGzipIsCutAtTheLimit) {
  const auto response = must_exchange(portal_request("GET", "/gzip-bomb"));
  const std::string body = body_bytes(response);
  ASSERT_EQ(body.size(), relay::kBodyLimit);
  EXPECT_EQ(body.find_first_not_of('\0'), std::string::npos);
}

TEST(Response, ResultRecordOfACutBody) {
  const auto response = must_exchange(portal_request("GET", "/big?n=70000000"));
  const auto record = nlohmann::json::parse(relay::to_json_text(response));
  const auto& body = record["body"].get_ref<const std::string&>();
  // Base64 turns 67,108,864 bytes into ceil(67,108,864 / 3) * 4 = 22,369,622 * 4 = 89,478,488
  // characters.
  EXPECT_EQ(body.size(), 89478488u);
  EXPECT_EQ(body.substr(0, 8), "AAECAwQF");  // bytes 0, 1, 2, 3, 4, 5
  // 67,108,864 = 3 * 22,369,621 + 1: the last group holds one byte, 67,108,863 % 251 = 248.
  EXPECT_EQ(body.substr(body.size() - 4), "+A==");
}

}  // namespace
