/*
 * Starts the Python portal server once per test process as a child, learns its port from a READY
 * line, and reads two CA certificates it writes into a temporary directory. The destructor stops
 * the child and removes the directory. The helpers build requests to the portal origin and run
 * relay::exchange with a config that sends every host to the loopback port and trusts only the
 * test authority. Others turn a response into body bytes or echo JSON. portal() is a
 * function-local static, so the first helper call starts the server and process exit tears it
 * down.
 */
#include "portal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

// The child is given the parent's environment.
extern char** environ;

namespace relay_test {
namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string portal_host() {
  // Everything after "://" in the origin is passed to the server script as its host name.
  return std::string(relay::kPortalOrigin.substr(relay::kPortalOrigin.find("://") + 3));
}

}  // namespace

PortalServer::PortalServer() {
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
  char pattern[] = "/tmp/relay-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its stdout into the pipe and does not keep the read end.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string host = portal_host();
  const std::string dir = dir_.string();
  std::string python = PYTHON_EXECUTABLE, script = PORTAL_SERVER_SCRIPT, openssl = OPENSSL_CLI;
  char* argv[] = {python.data(), script.data(), const_cast<char*>(dir.c_str()),
                  const_cast<char*>(host.c_str()), openssl.data(), nullptr};
  const int spawned = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so fgets sees end of file if the child exits without a READY
  // line, instead of blocking.
  close(out[1]);
  if (spawned != 0) throw std::runtime_error("cannot start the portal server");

  FILE* lines = fdopen(out[0], "r");
  char line[128] = "";
  // Only the first line is read. It must have the form "READY <port>".
  const bool ready = fgets(line, sizeof line, lines) != nullptr && std::sscanf(line, "READY %d", &port_) == 1;
  fclose(lines);
  if (!ready) throw std::runtime_error("the portal server did not start");
  // These files are read after READY, so the server must have written them by then.
  ca_pem_ = read_text(dir_ / "ca.pem");
  other_ca_pem_ = read_text(dir_ / "other-ca.pem");
}

PortalServer::~PortalServer() {
  // A pid of -1 means the child was never started. SIGTERM is followed by waitpid so that the
  // child is reaped.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ignored);
}

relay::ClientConfig PortalServer::config() const {
  // The connect_to value sends every host and port to the server's loopback port.
  return relay::ClientConfig{ca_pem_, "::127.0.0.1:" + std::to_string(port_)};
}

relay::ClientConfig PortalServer::untrusting_config() const {
  return relay::ClientConfig{other_ca_pem_, "::127.0.0.1:" + std::to_string(port_)};
}

PortalServer& portal() {
  // A function-local static is initialised once, even with several threads, and destroyed at
  // process exit.
  static PortalServer server;
  return server;
}

relay::Request portal_request(const std::string& method, const std::string& path) {
  return relay::Request{std::string(relay::kPortalOrigin) + path, method, std::nullopt, {}};
}

relay::Response must_exchange(const relay::Request& request) {
  auto outcome = relay::exchange(request, portal().config());
  // On an error the test is marked failed without stopping, and an empty Response is returned.
  if (auto* error = std::get_if<std::string>(&outcome)) {
    ADD_FAILURE() << request.method << " " << request.url << " failed: " << *error;
    return {};
  }
  return std::get<relay::Response>(std::move(outcome));
}

std::string must_fail(const relay::Request& request, const relay::ClientConfig& config) {
  auto outcome = relay::exchange(request, config);
  if (auto* response = std::get_if<relay::Response>(&outcome)) {
    ADD_FAILURE() << request.method << " " << request.url << " answered " << response->status;
    return {};
  }
  return std::get<std::string>(outcome);
}

// Each character adds 6 bits, and each time 8 or more bits are held the top 8 leave as a byte.
// Four characters make 24 bits and 3 bytes. Two characters before "==" make 12 bits, so 1 byte is
// kept and the 4 leftover bits are dropped.
std::string from_base64(std::string_view text) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  EXPECT_EQ(text.size() % 4, 0u) << text;
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      // Padding is allowed only in the last two positions.
      EXPECT_GE(i + 2, text.size()) << "padding inside the text";
      break;
    }
    const auto digit = kAlphabet.find(text[i]);
    if (digit == std::string_view::npos) {
      ADD_FAILURE() << "not Base64: " << text[i];
      return bytes;
    }
    bits = bits << 6 | static_cast<unsigned>(digit);
    if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return bytes;
}

std::string body_bytes(const relay::Response& response) { return from_base64(std::string(response.base64())); }

nlohmann::json echoed(const relay::Response& response) {
  EXPECT_EQ(response.status, 200);
  const std::string body = body_bytes(response);
  // With exceptions turned off, bad JSON gives a discarded value. That fails the is_object check
  // instead of throwing.
  auto echo = nlohmann::json::parse(body, nullptr, false);
  EXPECT_TRUE(echo.is_object()) << body;
  return echo;
}

std::vector<std::string> received(const nlohmann::json& echo, std::string_view name) {
  std::vector<std::string> found;
  // The echo's "headers" is a list of [name, value] pairs, and a missing list reads as empty.
  // strcasecmp matches the name in any case, and the name is returned as the server spelled it.
  for (const auto& header : echo.value("headers", nlohmann::json::array())) {
    const auto header_name = header[0].get<std::string>();
    if (strcasecmp(header_name.c_str(), std::string(name).c_str()) == 0)
      found.push_back(header_name + ": " + header[1].get<std::string>());
  }
  return found;
}

}  // namespace relay_test
