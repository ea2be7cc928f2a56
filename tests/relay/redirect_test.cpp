// Redirects are followed by the relay's own rules, not libcurl's.
#include "portal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using relay_test::echoed;
using relay_test::must_exchange;
using relay_test::must_fail;
using relay_test::portal;
using relay_test::portal_request;
using relay_test::received;
using Lines = std::vector<std::string>;

// Percent-encodes every byte except ASCII letters, digits and - . _ ~, so a whole URL survives as
// the to= query value; for example '/' is 0x2F, which gives kHex[2] and kHex[15], so %2F.
std::string query_escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Reading each byte as unsigned char keeps bytes above 0x7F non-negative, which std::isalnum
  // needs and which keeps c >> 4 inside the sixteen hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else out += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

// The table expects 301, 302 and 303 to repeat non-HEAD methods as GET. It expects 307 and 308 to
// repeat GET, HEAD, OPTIONS and TRACE unchanged, but not to follow POST, PUT, PATCH or the
// lower-case get. Any other 3xx code comes back as the response itself.
TEST(Redirect, MethodAfterEachStatus) {
  const struct {
    const char* method;
    int code;
    const char* then;  // the repeated method, or nullptr when the redirect is the outcome
  } cases[] = {
      {"GET", 301, "GET"},      {"POST", 301, "GET"},     {"HEAD", 302, "HEAD"},
      {"PUT", 302, "GET"},      {"DELETE", 303, "GET"},   {"OPTIONS", 303, "GET"},
      {"GET", 307, "GET"},      {"OPTIONS", 307, "OPTIONS"}, {"TRACE", 308, "TRACE"},
      {"HEAD", 308, "HEAD"},    {"POST", 307, nullptr},   {"PUT", 308, nullptr},
      {"PATCH", 307, nullptr},  {"get", 307, nullptr},    {"GET", 300, nullptr},
      {"GET", 304, nullptr},    {"GET", 305, nullptr},    {"GET", 306, nullptr},
      {"GET", 399, nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.method) + " " + std::to_string(c.code);
    auto request = portal_request(c.method, "/redirect/" + std::to_string(c.code) + "?to=/echo/next");
    const auto response = must_exchange(request);
    // When the redirect is not followed, its own status must reach the page, with the location
    // header under its lower-case name and the value left unresolved.
    if (c.then == nullptr) {
      EXPECT_EQ(response.status, c.code) << what;
      EXPECT_TRUE(std::count(response.headers.begin(), response.headers.end(),
                             std::pair<std::string, std::string>("location", "/echo/next")))
          << what;
    } else if (std::string(c.then) == "HEAD") {
      EXPECT_EQ(response.status, 200) << what;
      EXPECT_EQ(response.base64(), "") << what;
    } else {
      const auto echo = echoed(response);
      EXPECT_EQ(echo["method"], c.then) << what;
      EXPECT_EQ(echo["target"], "/echo/next") << what;
    }
  }
}

// With no to= query there is nothing to follow, so the 302 and its own body are the result.
TEST(Redirect, WithoutLocationIsTheOutcome) {
  const auto response = must_exchange(portal_request("GET", "/redirect/302"));
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(relay_test::body_bytes(response), "moved on");
}

// POST goes through 302 and GET through 307. Either way the follow-up must arrive as GET with no
// body, and Cookie, Authorization and Content-Length must be gone whatever their case, while
// X-Keep and Content-Type stay.
TEST(Redirect, RepeatedRequestDropsBodyAndCredentials) {
  for (const char* method : {"POST", "GET"}) {
    auto request = portal_request(method, "/redirect/" + std::string(method == std::string("GET") ? "307" : "302") +
                                              "?to=/echo");
    request.body = "payload";
    request.headers = {{"Cookie", "c=1"}, {"AUTHORIZATION", "Bearer t"}, {"content-length", "7"},
                       {"X-Keep", "kept"}, {"Content-Type", "text/plain"}};
    const auto echo = echoed(must_exchange(request));
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_TRUE(echo["body"].is_null()) << method;
    for (const char* gone : {"cookie", "authorization", "content-length"})
      EXPECT_EQ(received(echo, gone), Lines{}) << method << " " << gone;
    EXPECT_EQ(received(echo, "x-keep"), Lines{"X-Keep: kept"}) << method;
    EXPECT_EQ(received(echo, "content-type"), Lines{"Content-Type: text/plain"}) << method;
  }
}

// Starting from /4 the final echo is /0, so four redirects are followed; starting from /5 the
// exchange fails, for 302 and 308 alike.
TEST(Redirect, FollowsFourAndFailsOnTheFifth) {
  for (const char* code : {"302", "308"}) {
    const auto echo = echoed(must_exchange(portal_request("GET", "/hop/" + std::string(code) + "/4")));
    EXPECT_EQ(echo["target"], "/hop/" + std::string(code) + "/0");
    const std::string error = must_fail(portal_request("GET", "/hop/" + std::string(code) + "/5"), portal().config());
    EXPECT_NE(error.find("too many redirects"), std::string::npos) << error;
  }
}

// Locations resolve against the redirecting URL: ../echo/relative from /redirect/302 climbs to /
// and lands on the portal's host, while absolute and scheme-relative locations switch Host to the
// other server.
TEST(Redirect, LeadsWhereverThePortalSends) {
  const struct {
    const char* location;
    const char* host;
    const char* target;
  } cases[] = {
      {"https://other.harrowdel.test/echo/away?x=1", "Host: other.harrowdel.test", "/echo/away?x=1"},
      {"../echo/relative", "Host: portal.harrowdel.de", "/echo/relative"},
      {"//other.harrowdel.test/echo/scheme-relative", "Host: other.harrowdel.test", "/echo/scheme-relative"},
  };
  for (const auto& c : cases) {
    const auto echo = echoed(must_exchange(portal_request("GET", "/redirect/302?to=" + query_escape(c.location))));
    EXPECT_EQ(received(echo, "host"), Lines{c.host}) << c.location;
    EXPECT_EQ(echo["target"], c.target) << c.location;
  }
}

// A file: location must end in an error instead of a response; only that some message exists is
// checked.
TEST(Redirect, NeverToALocalFile) {
  const std::string error = must_fail(portal_request("GET", "/redirect/302?to=" + query_escape("file:///etc/hostname")), portal().config());
  EXPECT_FALSE(error.empty());
}

}  // namespace
