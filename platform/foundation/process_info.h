#pragma once

#include <optional>
#include <string>

namespace tz {

// The process's environment, with an in-process override layer for tests.
class ProcessInfo {
 public:
  // The variable's value: the override when one is set for the name (an
  // override of nullopt hides the real variable), else the real environment.
  static std::optional<std::string> environment(const std::string& name);

  // Sets (or with nullopt, hides) a variable for this process's lookups only.
  static void setEnvironmentOverride(const std::string& name, std::optional<std::string> value);
  // Drops the override for one name, or all overrides.
  static void removeEnvironmentOverride(const std::string& name);
  static void removeAllEnvironmentOverrides();
};

}  // namespace tz
