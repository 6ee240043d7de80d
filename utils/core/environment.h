#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/bundle.h"

namespace tz {

// The kind of device the interface is laid out for.
enum class UserInterfaceIdiom { unspecified, phone, pad, tv, carPlay, mac, vision };

// Questions about where the program runs. Used through its static members.
class Environment {
 public:
  Environment() = delete;

  // True when the program runs under tests (see tz::isRunningTests: either
  // test variable set, whatever its value). Read on every call.
  static bool isRunningTests();
  // True when "XCODE_RUNNING_FOR_PREVIEWS" is exactly "1". Read on every call.
  static bool isPreview();

  // The device's idiom: the program shows the phone layout, unless
  // TEZMO_DEVICE_IDIOM names another ("pad", "mac", "tv", "carPlay", "vision").
  static UserInterfaceIdiom deviceIdiom();
  // Whether the device's idiom is phone (or pad); worked out on the first
  // read and kept for the process.
  static bool isPhone();
  static bool isPad();
};

// The idiom a TEZMO_DEVICE_IDIOM text names; "phone" for none or an unknown one.
UserInterfaceIdiom userInterfaceIdiomFromName(const std::optional<std::string>& name);

// The name and version of an application bundle, read once at construction.
class Target {
 public:
  explicit Target(const Bundle& bundle);

  // A new Target of the main bundle on every call.
  static Target main();

  const std::string& version() const { return version_; }
  const std::string& build() const { return build_; }
  const std::string& name() const { return name_; }
  // The display name, or the name when the bundle has none.
  const std::string& displayName() const { return displayName_; }

 private:
  std::string version_;
  std::string build_;
  std::string name_;
  std::string displayName_;
};

}  // namespace tz
