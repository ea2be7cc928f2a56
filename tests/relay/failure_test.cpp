// Exchanges that fail reject with the client's or the read's own error text.
#include "portal.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using relay_test::must_fail;
using relay_test::portal;
using relay_test::portal_request;

// A loopback port on which nothing listens.
int closed_port() {
  // Binding to port 0 lets the kernel pick a free loopback port. getsockname reads that port back,
  // and closing the socket leaves nothing listening on it.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Each row pairs a request and a config with a piece of the error text it must produce.
TEST(Failure, EachRowRejectsWithItsOwnText) {
  const relay::ClientConfig trusting = portal().config();
  // The same connect_to form as the portal's config, pointed at the closed port, so any host ends
  // in a refused connection.
  const relay::ClientConfig nowhere{trusting.ca_pem, "::127.0.0.1:" + std::to_string(closed_port())};
  // With an empty connect_to the host name is really looked up. The reserved .invalid name does
  // not resolve.
  const relay::ClientConfig unrouted{trusting.ca_pem, ""};
  const struct {
    const char* what;
    relay::Request request;
    relay::ClientConfig config;
    const char* text;  // a part of the expected error text
  } cases[] = {
      {"address that does not parse", portal_request("GET", "/a b"), trusting, "URL"},
      {"control character in the address", portal_request("GET", "/a\r\nX: y"), trusting, "URL"},
      {"name resolution", {"https://nowhere.invalid/", "GET", std::nullopt, {}}, unrouted, "resolve"},
      {"connection refused", portal_request("GET", "/echo"), nowhere, "connect"},
      {"certificate of another authority", portal_request("GET", "/echo"), portal().untrusting_config(),
       "certificate"},
      {"certificate for another name", {"https://elsewhere.harrowdel.test/echo", "GET", std::nullopt, {}}, trusting,
       "elsewhere.harrowdel.test"},
      {"compiled-in roots do not know the test authority", portal_request("GET", "/echo"),
       relay::ClientConfig{relay::default_config().ca_pem, trusting.connect_to}, "certificate"},
      {"malformed response", portal_request("GET", "/malformed"), trusting, "HTTP/0.9"},
      {"connection breaks in the body", portal_request("GET", "/broken"), trusting, "990 bytes remaining"},
      {"corrupt gzip", portal_request("GET", "/gzip-corrupt"), trusting, "gzip: "},
      {"gzip cut short", portal_request("GET", "/gzip-truncated"), trusting, "gzip: unexpected end"},
  };
  // must_fail already fails the test if a response comes back. Here the error must be non-empty
  // and must contain the expected text.
  for (const auto& c : cases) {
    const std::string error = must_fail(c.request, c.config);
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_NE(error.find(c.text), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
