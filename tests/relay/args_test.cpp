/*
 * Checks how relay::parse_args turns the command's JSON arguments into a relay::Request or an
 * error text, and which URLs relay::allowed accepts. parse_args returns a variant: a Request on
 * success, otherwise a string that names the command hd_fetch and the first bad argument in single
 * quotes. The arguments are checked in the order url, method, body, headers. Only a URL that
 * starts with the exact portal origin and then a slash passes allowed.
 */
#include "relay/relay.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// A std::string copy of the origin, so that the cases below can join it to other text with +.
const std::string kOrigin(relay::kPortalOrigin);

TEST(ParseArgs, ReadsAllFourFields) {
  // The method is kept as given, not upper-cased. An empty body counts as present. Two header
  // names that differ only in letter case are both kept.
  auto parsed = relay::parse_args(json::parse(R"({"url": "https://x/a", "method": "post", "body": "",
                                                  "headers": {"X-A": "1", "x-a": "2"}})"));
  // If parsing fails, the variant holds the error text, and it is printed to show why.
  ASSERT_TRUE(std::holds_alternative<relay::Request>(parsed)) << std::get<std::string>(parsed);
  const auto& request = std::get<relay::Request>(parsed);
  EXPECT_EQ(request.url, "https://x/a");
  EXPECT_EQ(request.method, "post");
  EXPECT_EQ(request.body, std::optional<std::string>(""));
  EXPECT_EQ(request.headers, (relay::Headers{{"X-A", "1"}, {"x-a", "2"}}));
}

// A null body or null headers is read the same as a missing one: no body and no headers.
TEST(ParseArgs, BodyAndHeadersMayBeMissingOrNull) {
  for (const char* text : {R"({"url": "u", "method": "GET"})",
                           R"({"url": "u", "method": "GET", "body": null, "headers": null})"}) {
    auto parsed = relay::parse_args(json::parse(text));
    ASSERT_TRUE(std::holds_alternative<relay::Request>(parsed)) << text;
    EXPECT_FALSE(std::get<relay::Request>(parsed).body.has_value()) << text;
    EXPECT_TRUE(std::get<relay::Request>(parsed).headers.empty()) << text;
  }
}

// When several arguments are wrong, the error names the first in the order url, method, body,
// headers. For example, {"url": 5, "method": 5} names 'url'. Key lookup is case-sensitive, so
// "URL" counts as a missing url. A value that is not an object fails on url. Headers must be an
// object whose values are all strings.
TEST(ParseArgs, ErrorNamesTheFirstBadArgumentAndTheCommand) {
  const struct {
    const char* args;
    const char* argument;
  } cases[] = {
      {R"({"method": "GET"})", "url"},
      {R"({"url": null, "method": "GET"})", "url"},
      {R"({"url": 5, "method": 5})", "url"},
      {R"({"URL": "u", "method": "GET"})", "url"},
      {R"([])", "url"},
      {R"("text")", "url"},
      {R"(null)", "url"},
      {R"({"url": "u"})", "method"},
      {R"({"url": "u", "method": null})", "method"},
      {R"({"url": "u", "method": ["GET"], "body": 1})", "method"},
      {R"({"url": "u", "method": "GET", "body": 1, "headers": 1})", "body"},
      {R"({"url": "u", "method": "GET", "body": {}})", "body"},
      {R"({"url": "u", "method": "GET", "headers": "a: b"})", "headers"},
      {R"({"url": "u", "method": "GET", "headers": [["a", "b"]]})", "headers"},
      {R"({"url": "u", "method": "GET", "headers": {"a": 1}})", "headers"},
      {R"({"url": "u", "method": "GET", "headers": {"a": "1", "b": null}})", "headers"},
  };
  for (const auto& c : cases) {
    auto parsed = relay::parse_args(json::parse(c.args));
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.args;
    const auto& error = std::get<std::string>(parsed);
    EXPECT_NE(error.find("hd_fetch"), std::string::npos) << error;
    EXPECT_NE(error.find("'" + std::string(c.argument) + "'"), std::string::npos) << c.args << " -> " << error;
  }
}

// Anything after the slash is accepted, even a backslash, '@' or non-ASCII text. A different
// letter case, scheme or port is refused, and so is a longer host, userinfo, a query without a
// path, or a leading space.
TEST(Allowed, OnlyTheExactOriginFollowedByASlash) {
  const struct {
    std::string url;
    bool allowed;
  } cases[] = {
      {kOrigin + "/", true},
      {kOrigin + "/api/x?y=1#z", true},
      {kOrigin + "/.netlify/functions/f", true},
      {kOrigin + "/\\@evil.example/ ü", true},
      {kOrigin, false},
      {"", false},
      {kOrigin + "?x=/", false},
      {kOrigin + ":443/", false},
      {kOrigin + ".evil.example/", false},
      {kOrigin + "@evil.example/", false},
      {"https://PORTAL.harrowdel.de/", false},
      {"HTTPS://portal.harrowdel.de/", false},
      {"http://portal.harrowdel.de/", false},
      {" " + kOrigin + "/", false},
  };
  // If the constant ever changes, this fails first, before the spelled-out case variants can pass
  // or fail for the wrong reason.
  ASSERT_EQ(kOrigin, "https://portal.harrowdel.de");  // the cases above spell it out
  for (const auto& c : cases) EXPECT_EQ(relay::allowed(c.url), c.allowed) << c.url;
}

}  // namespace
