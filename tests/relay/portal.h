// The loopback stand-in portal (portal_server.py) and helpers to call it.
#pragma once

#include "relay/relay.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace relay_test {

class PortalServer {
 public:
  PortalServer();
  PortalServer(const PortalServer&) = delete;
  PortalServer& operator=(const PortalServer&) = delete;
  ~PortalServer();

  // The test authority's certificate, for programs that read it from a file.
  std::filesystem::path ca_file() const { return dir_ / "ca.pem"; }
  // Every host name leads to this server; only its test authority is trusted.
  relay::ClientConfig config() const;
  // The same, trusting an unrelated authority instead.
  relay::ClientConfig untrusting_config() const;

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string ca_pem_;
  std::string other_ca_pem_;
};

// One server per test process, started on first use.
PortalServer& portal();

// A request to the portal origin followed by `path`.
relay::Request portal_request(const std::string& method, const std::string& path);

// The exchange's response; fails the test on an error text.
relay::Response must_exchange(const relay::Request& request);

// The exchange's error text; fails the test on a response.
std::string must_fail(const relay::Request& request, const relay::ClientConfig& config);

// The bytes of padded standard Base64 (the record's body); the test fails on other text.
std::string from_base64(std::string_view text);

// The response's body bytes.
std::string body_bytes(const relay::Response& response);

// The request as the portal's echo path received it.
nlohmann::json echoed(const relay::Response& response);

// The received headers called `name` in any letter case, each as "Name: value".
std::vector<std::string> received(const nlohmann::json& echo, std::string_view name);

}  // namespace relay_test
