// What the portal receives for a page's request.
#include "portal.h"
#include "relay/request_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

namespace {

using relay_test::echoed;
using relay_test::must_exchange;
using relay_test::must_fail;
using relay_test::portal;
using relay_test::portal_request;
using relay_test::received;
using Lines = std::vector<std::string>;

// The page added no headers, so exactly Accept, accept-encoding, Host and User-Agent must arrive.
// Names are sorted without regard to case because each keeps the case it was sent in.
TEST(Request, PlainGetCarriesOnlyTheClientDefaults) {
  const auto echo = echoed(must_exchange(portal_request("GET", "/echo/a?q=1&x=%C3%BC")));
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_EQ(echo["target"], "/echo/a?q=1&x=%C3%BC");
  EXPECT_EQ(echo["version"], "HTTP/1.1");
  EXPECT_TRUE(echo["body"].is_null());
  std::vector<std::string> names;
  for (const auto& header : echo["headers"]) names.push_back(header[0]);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(names, (Lines{"Accept", "accept-encoding", "Host", "User-Agent"}));
  EXPECT_EQ(received(echo, "host"), Lines{"Host: portal.harrowdel.de"});
  EXPECT_EQ(received(echo, "accept"), Lines{"Accept: */*"});
  EXPECT_EQ(received(echo, "user-agent"), Lines{std::string("User-Agent: ") + relay::kUserAgent});
  EXPECT_EQ(received(echo, "accept-encoding"), Lines{"accept-encoding: gzip"});
}

// A bare / must reach the portal as the target / itself.
TEST(Request, OriginWithSlashAsksForTheRoot) {
  const auto echo = echoed(must_exchange(portal_request("GET", "/")));
  EXPECT_EQ(echo["target"], "/");
}

// Method and body must pass unchanged, including the lower-case post and the unknown FROB. A
// missing body sends no Content-Length and an empty one sends 0. The count is in bytes, so the PUT
// body with two escaped bytes counts six. No Content-Type or Expect may be added.
TEST(Request, MethodAndBodyAsGiven) {
  const struct {
    const char* method;
    std::optional<std::string> body;
    Lines content_length;
  } cases[] = {
      {"POST", std::nullopt, {}},
      {"POST", "", {"Content-Length: 0"}},
      {"PUT", "h\xc3\xa4llo", {"Content-Length: 6"}},
      {"PATCH", "{\"a\":1}", {"Content-Length: 7"}},
      {"DELETE", std::nullopt, {}},
      {"GET", "x", {"Content-Length: 1"}},
      {"post", "lower", {"Content-Length: 5"}},
      {"FROB", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    auto request = portal_request(c.method, "/echo");
    request.body = c.body;
    const auto echo = echoed(must_exchange(request));
    EXPECT_EQ(echo["method"], c.method);
    EXPECT_EQ(echo["body"], c.body ? nlohmann::json(*c.body) : nlohmann::json()) << c.method;
    EXPECT_EQ(received(echo, "content-length"), c.content_length) << c.method;
    EXPECT_EQ(received(echo, "content-type"), Lines{}) << c.method;
    EXPECT_EQ(received(echo, "expect"), Lines{}) << c.method;
  }
}

// 3 << 20 is 3,145,728 bytes; the whole body must arrive without an Expect header, which libcurl
// can otherwise add for large uploads.
TEST(Request, LargeBodyIsSentWithoutExpect) {
  auto request = portal_request("POST", "/echo");
  request.body = std::string(3 << 20, 'b');
  const auto echo = echoed(must_exchange(request));
  EXPECT_EQ(echo["body"].get<std::string>().size(), 3u << 20);
  EXPECT_EQ(received(echo, "expect"), Lines{});
}

// Host and Content-Length from the page are ignored in any case, and the client's own value is
// sent instead, 3 for "abc". User-Agent, Accept and Accept-Encoding replace the defaults and keep
// the page's spelling. A Range removes accept-encoding, and a leading tab in a value is trimmed.
TEST(Request, PageHeadersAgainstTheClientDefaults) {
  const struct {
    const char* what;
    relay::Headers page;
    std::optional<std::string> body;
    // Each entry names a header to look up and the exact lines expected for it; an empty list
    // means the header must not arrive at all.
    std::vector<std::pair<const char*, Lines>> expected;
  } cases[] = {
      {"host and content-length in any case are the client's",
       {{"HOST", "evil.example"}, {"Content-Length", "99"}, {"content-LENGTH", "1"}},
       "abc",
       {{"host", {"Host: portal.harrowdel.de"}}, {"content-length", {"Content-Length: 3"}}}},
      {"user-agent and accept replace the client's own",
       {{"user-agent", "Page/2"}, {"ACCEPT", "text/plain"}},
       std::nullopt,
       {{"user-agent", {"user-agent: Page/2"}}, {"accept", {"ACCEPT: text/plain"}}}},
      {"accept-encoding of the page replaces gzip",
       {{"Accept-Encoding", "br"}},
       std::nullopt,
       {{"accept-encoding", {"Accept-Encoding: br"}}}},
      {"range means no accept-encoding",
       {{"RANGE", "bytes=0-1"}},
       std::nullopt,
       {{"accept-encoding", {}}, {"range", {"RANGE: bytes=0-1"}}}},
      {"names differing in case are each sent as written",
       {{"X-Twin", "a"}, {"x-twin", "b"}},
       std::nullopt,
       {{"x-twin", {"X-Twin: a", "x-twin: b"}}}},
      {"the page's content type is the only one",
       {{"content-type", "text/plain"}},
       "t",
       {{"content-type", {"content-type: text/plain"}}}},
      {"empty and padded values",
       {{"X-Empty", ""}, {"X-Tab", "\ta b"}},
       std::nullopt,
       {{"x-empty", {"X-Empty: "}}, {"x-tab", {"X-Tab: a b"}}}},
      {"cookie and authorization pass",
       {{"Cookie", "c=1"}, {"Authorization", "Bearer t"}},
       std::nullopt,
       {{"cookie", {"Cookie: c=1"}}, {"authorization", {"Authorization: Bearer t"}}}},
  };
  for (const auto& c : cases) {
    // Only POST carries a body here, so each case with a body also checks the Content-Length rule.
    auto request = portal_request(c.body ? "POST" : "GET", "/echo");
    request.headers = c.page;
    request.body = c.body;
    const auto echo = echoed(must_exchange(request));
    for (const auto& [name, lines] : c.expected) EXPECT_EQ(received(echo, name), lines) << c.what;
  }
}

// Each row breaks HTTP syntax. The names contain a space, a colon, nothing at all or non-ASCII
// bytes. The values contain CR LF, non-ASCII bytes, NUL or DEL. The methods are empty, contain a
// space or embed a whole extra request. Each must fail with an invalid HTTP error.
TEST(Request, HeadersAndMethodsTheClientRefuses) {
  const struct {
    const char* method;
    relay::Headers headers;
  } cases[] = {
      {"GET", {{"bad name", "v"}}},
      {"GET", {{"X:Colon", "v"}}},
      {"GET", {{"", "v"}}},
      {"GET", {{"Gr\xc3\xbc\xc3\x9f", "v"}}},
      {"GET", {{"X-Ok", "a\r\nInjected: 1"}}},
      {"GET", {{"X-Ok", "Gr\xc3\xbc\xc3\x9f" "e"}}},
      {"GET", {{"X-Ok", std::string("a\0b", 3)}}},
      {"GET", {{"X-Ok", "\x7f"}}},
      {"GET /other HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET", {}},
      {"", {}},
      {"GE T", {}},
  };
  for (const auto& c : cases) {
    auto request = portal_request(c.method, "/echo");
    request.headers = c.headers;
    const std::string error = must_fail(request, portal().config());
    EXPECT_NE(error.find("invalid HTTP"), std::string::npos) << error;
  }
}

}  // namespace
