// A page's call of a host command and the means to answer it.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace fw {

// Settles the page's promise. Safe to use from any thread; only the first answer counts.
class Responder {
 public:
  virtual ~Responder() = default;
  // Resolves with the value of a JSON text that the caller has already written.
  virtual void resolve_json(std::string json_text) = 0;
  virtual void reject(std::string message) = 0;

  void resolve(const nlohmann::json& result) { resolve_json(result.dump()); }
};

struct Call {
  std::string command;
  nlohmann::json args;  // always an object
  std::shared_ptr<Responder> responder;
  std::string window_label;
};

// The application's handler of its own commands: true when it has taken the call
// (and will answer it), false when it does not know the command.
using CommandHandler = std::function<bool(Call&&)>;

}  // namespace fw
