// Hosts are read as the WHATWG URL Standard reads them; Node's URL is the reference.
#include "framework/url.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Addresses whose host a relaxed parser reads differently from a browser.
const std::vector<std::string> kAddresses = {
    "https://a.localhost;.evil.invalid/x",
    "https://;x.evil.com/",
    "https://a.localhost%3b.evil/",
    "https://x.localhost,evil.com/",
    "https://a.localhost!.evil.com/",
    "https://a.localhost$evil.com/",
    "https://a.localhost&x=.evil.com/",
    "https://a.localhost'.evil.com/",
    "https://a.localhost(.evil.com)/",
    "https://a.localhost*.evil.com/",
    "https://a.localhost+.evil.com/",
    "https://a.localhost=.evil.com/",
    "https://a.localhost~.evil.com/",
    "https://a.localhost\".evil.com/",
    "https://a.localhost{.evil.com}/",
    "https://a.localhost`.evil.com/",
    "https://user:pw@a.localhost:99/",
    "https://a.localhost@evil.com/",
    "https://evil.com@a.localhost/",
    "https://a.localhost:1@evil.com/",
    "https://evil.com\\@a.localhost/",
    "https:\\\\evil.com\\x",
    "https:evil.com",
    "https:///x.localhost/",
    "https://A%2eLOCALHOST/",
    "http://LOCALHOST:8080/",
    "https://x.localhost./",
    "https://x.localhost?.evil.com/",
    "https://x.localhost#.evil.com/",
    "https://\xc2\xad" "a.localhost/",
    "https://a.localhost\xe3\x80\x82" "evil.com/",
    "https://m\xc3\xbc" "nchen.de/",
    "https://xn--mnchen-3ya.de/",
    "http://0x7f.1/",
    "http://127.1/",
    "http://017700000001/",
    "http://999999999/",
    "http://1.2.3.4.5/",
    "http://foo.123/",
    "http://256.0.0.1/",
    "http://[0:0::1]/",
    "http://[::1]:9000/",
    "http://[1:0:0:2:0:0:0:3]/",
    "http://[::1/",
    "https://a b/",
    "https://a%20b/",
    "https://%zz/",
    "https://a<b/",
    "https://a%25b/",
    "https://",
    "https://@/",
    "foo://Ex%41mple/x",
    "foo://\xc3\xa4/",
    "foo://a;b/",
    "foo:bar",
    "ftp://example.com/file",
    "ws://sub.localhost/socket",
    "file://localhost/etc/passwd",
    "file:///etc/passwd",
    "file://server/share",
    "mailto:someone@example.com",
    "about:blank",
    "blob:sonnelo://app.localhost/1234",
    "sonnelo://app.localhost/sonnelo/index.html",
    " https://spaced.example/ ",
    "ht\ttps://tab.example/",
    "1http://bad.scheme/",
    "no scheme at all",
};

// Node's answer for each address: its hostname, "" for none, null when it does not parse.
json node_hosts() {
  // Reads all of stdin as one JSON array of addresses, maps each through new URL(...).hostname,
  // puts null where the constructor throws, and prints the result as a single JSON array line.
  const char* script =
      "let s='';process.stdin.on('data',d=>s+=d).on('end',()=>console.log(JSON.stringify("
      "JSON.parse(s).map(u=>{try{return new URL(u).hostname}catch{return null}}))))";
  const gchar* argv[] = {NODE_EXECUTABLE, "-e", script, nullptr};
  GPid pid;
  gint in, out;
  // The child's stdin and stdout come back as pipe descriptors, while its stderr stays the test's
  // own; if node cannot be started the null answer makes the test fail with "node did not answer".
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, &in, &out, nullptr, nullptr))
    return nullptr;
  // The addresses go out as one JSON array, so Node's answer lines up with kAddresses index by
  // index.
  const std::string request = json(kAddresses).dump();
  GIOChannel* to = g_io_channel_unix_new(in);
  // A null encoding makes the channel binary, so the addresses' raw bytes, such as the soft hyphen
  // and the ideographic full stop, reach node unconverted.
  g_io_channel_set_encoding(to, nullptr, nullptr);
  g_io_channel_write_chars(to, request.data(), static_cast<gssize>(request.size()), nullptr, nullptr);
  // Closing the write end, after flushing, is what lets node's 'end' handler run; without it node
  // waits for more input and the read below never returns.
  g_io_channel_shutdown(to, TRUE, nullptr);
  g_io_channel_unref(to);
  GIOChannel* from = g_io_channel_unix_new(out);
  gchar* answer = nullptr;
  // Returns once node closes its stdout, which happens when it exits after printing.
  g_io_channel_read_to_end(from, &answer, nullptr, nullptr);
  g_io_channel_shutdown(from, FALSE, nullptr);
  g_io_channel_unref(from);
  g_spawn_close_pid(pid);
  // Parsing without exceptions turns empty or broken output into a discarded value, which is not
  // an array, so the first assertion catches it.
  json hosts = json::parse(answer ? answer : "", nullptr, false);
  g_free(answer);
  return hosts;
}

// A null from node means parse_url must refuse the address; otherwise the hosts must match, a
// missing host counting as node's empty string.
TEST(Url, ReadsHostsAsTheUrlStandardDoes) {
  const json expected = node_hosts();
  ASSERT_TRUE(expected.is_array()) << "node did not answer";
  ASSERT_EQ(expected.size(), kAddresses.size());
  for (size_t i = 0; i < kAddresses.size(); ++i) {
    // Every failure inside the loop names the address it came from.
    SCOPED_TRACE(kAddresses[i]);
    const auto parsed = fw::parse_url(kAddresses[i]);
    if (expected[i].is_null()) {
      // The streamed message is only evaluated when the expectation fails, which is exactly when
      // parsed holds a value, so the host it shows exists.
      EXPECT_FALSE(parsed.has_value()) << "host " << parsed->host.value_or("(none)");
    } else {
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(parsed->host.value_or(""), expected[i].get<std::string>());
    }
  }
}

TEST(Url, KeepsTheAddressAndLowersTheScheme) {
  // Only the scheme is lowered: host, path, query and fragment keep their case in text.
  const auto parsed = fw::parse_url("HTTPS://Example.com/Path?q=1#Frag");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->scheme, "https");
  EXPECT_EQ(parsed->text, "HTTPS://Example.com/Path?q=1#Frag");
}

TEST(Url, AFileAddressNamesALocalPathOnlyWithoutAnotherHost) {
  // The machine's own name counts as local, like localhost in any case; other hosts, other schemes
  // and a file: address without // give no path, and %20 decodes to a space.
  const std::string here = g_get_host_name();
  const struct {
    std::string uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/anna/Take%201.wav", "/home/anna/Take 1.wav"},
      {"file://localhost/home/anna/a.wav", "/home/anna/a.wav"},
      {"file://LOCALHOST/home/anna/a.wav", "/home/anna/a.wav"},
      {"file://" + here + "/home/anna/a.wav", "/home/anna/a.wav"},
      {"file://fileserver/home/anna/a.wav", std::nullopt},
      {"file://evil.example/etc/passwd", std::nullopt},
      {"https://example.com/a.wav", std::nullopt},
      {"file:relative.wav", std::nullopt},
  };
  // Comparing whole optionals checks both that a path exists and what it is.
  for (const auto& c : cases) EXPECT_EQ(fw::local_file_path(c.uri), c.path) << c.uri;
}

}  // namespace
