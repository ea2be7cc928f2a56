// The client's fixed behaviour: fresh connection, no cookies or proxies, TLS, parallel calls.
#include "portal.h"
#include "relay/ca_bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using relay_test::echoed;
using relay_test::must_exchange;
using relay_test::portal;
using relay_test::portal_request;
using relay_test::received;

// The echo path reports the HTTP version and the TLS version the server saw. Either TLS 1.3 or TLS
// 1.2 is accepted.
TEST(Client, HttpOneOneOverModernTls) {
  const auto echo = echoed(must_exchange(portal_request("GET", "/echo")));
  EXPECT_EQ(echo["version"], "HTTP/1.1");
  EXPECT_TRUE(echo["tls"] == "TLSv1.3" || echo["tls"] == "TLSv1.2") << echo["tls"];
}

// The server sends a cookie, yet the next two calls arrive from different client ports and neither
// carries a cookie header. So each call opened its own connection and kept no cookie store.
TEST(Client, NoConnectionOrCookieOutlivesACall) {
  const auto cookie = must_exchange(portal_request("GET", "/set-cookie"));
  ASSERT_EQ(cookie.headers.at(0).first, "set-cookie");
  const auto first = echoed(must_exchange(portal_request("GET", "/echo")));
  const auto second = echoed(must_exchange(portal_request("GET", "/echo")));
  EXPECT_NE(first["port"], second["port"]);
  EXPECT_EQ(received(second, "cookie"), std::vector<std::string>{});
}

// Each proxy variable points at a loopback port where nothing is expected to answer, so the call
// would fail if any of them were used. They are unset before the check so that later tests never
// see them.
TEST(Client, IgnoresProxiesFromTheEnvironment) {
  const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"};
  for (const char* name : names) setenv(name, "http://127.0.0.1:9", 1);
  const auto response = must_exchange(portal_request("GET", "/echo"));
  for (const char* name : names) unsetenv(name);
  EXPECT_EQ(response.status, 200);
}

// If the client made the second call wait for the first, neither call would be answered.
TEST(Client, CallsAtOnceDoNotWaitForEachOther) {
  // The portal answers /pair only while two requests are there together.
  relay::Response first, second;
  std::thread other([&] { first = must_exchange(portal_request("GET", "/pair")); });
  second = must_exchange(portal_request("GET", "/pair"));
  other.join();
  EXPECT_EQ(relay_test::body_bytes(first), "paired");
  EXPECT_EQ(relay_test::body_bytes(second), "paired");
}

// The pointer comparison shows that the default config uses the compiled-in bundle itself, not a
// copy. An empty connect_to means host names are not sent elsewhere. The size and the PEM header
// check that the bundle is real.
TEST(Client, DefaultsTrustTheCompiledInRootsOnly) {
  const auto config = relay::default_config();
  EXPECT_EQ(config.ca_pem.data(), relay::ca_bundle_pem.data());
  EXPECT_TRUE(config.connect_to.empty());
  EXPECT_GT(relay::ca_bundle_pem.size(), 10000u);
  EXPECT_EQ(relay::ca_bundle_pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
}

}  // namespace
