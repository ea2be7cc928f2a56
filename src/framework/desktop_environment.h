// The desktop's environment as it was before this process changed its own (the engine's
// switch for painting in software, the message language): programs the window starts,
// a browser or a file manager, get the desktop's values back, not the window's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace fw {

// An environment variable's value; none for unset.
struct EnvValue {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const EnvValue&) const = default;
};

// Changes to this process's environment, with each variable's value as the desktop had
// it before the first change.
class DesktopEnvironment {
 public:
  // Sets the variable, or unsets it where `to` has no value, for this process and the
  // engine's processes it starts. Call while no other thread runs.
  void change(const EnvValue& to);

  // Whether `name` was changed.
  bool changed(std::string_view name) const;

  // Programs started through `launch` get every changed variable as the desktop had it.
  void restore(GAppLaunchContext* launch) const;

 private:
  std::vector<EnvValue> desktop_;
};

// This process's record, which its changes at start-up note.
DesktopEnvironment& desktop_environment();

}  // namespace fw
