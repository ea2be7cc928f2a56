// Failures as values: an error carries its developer-facing description.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace fw {

struct Error {
  std::string debug;
};

// A value or the error that prevented it.
template <class T>
class Expected {
 public:
  Expected(T value) : v_(std::move(value)) {}
  Expected(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Success, or the error.
using Status = std::optional<Error>;

}  // namespace fw
