/*
 * Reads the process environment to tell whether the program runs under tests or previews and which
 * device idiom to lay out for, and reads the name and version keys of a bundle. isRunningTests,
 * isPreview and deviceIdiom look again on each call, while isPhone and isPad keep their first
 * answer.
 */
#include "utils/core/environment.h"

#include "foundation/process_info.h"
#include "foundation/test_mode.h"

namespace tz {

bool Environment::isRunningTests() { return tz::isRunningTests(); }

bool Environment::isPreview() {
  // An unset variable, or any value other than "1", means false.
  return ProcessInfo::environment("XCODE_RUNNING_FOR_PREVIEWS") == "1";
}

UserInterfaceIdiom userInterfaceIdiomFromName(const std::optional<std::string>& name) {
  // Names must match exactly in case; anything else, including "Pad", falls through to phone, so
  // unspecified is never returned.
  if (name == "pad") return UserInterfaceIdiom::pad;
  if (name == "mac") return UserInterfaceIdiom::mac;
  if (name == "tv") return UserInterfaceIdiom::tv;
  if (name == "carPlay") return UserInterfaceIdiom::carPlay;
  if (name == "vision") return UserInterfaceIdiom::vision;
  return UserInterfaceIdiom::phone;
}

UserInterfaceIdiom Environment::deviceIdiom() {
  return userInterfaceIdiomFromName(ProcessInfo::environment("TEZMO_DEVICE_IDIOM"));
}

bool Environment::isPhone() {
  // The static is set once, on the first call, and is thread-safe to start; later changes to the
  // variable are not seen.
  static const bool answer = deviceIdiom() == UserInterfaceIdiom::phone;
  return answer;
}

bool Environment::isPad() {
  static const bool answer = deviceIdiom() == UserInterfaceIdiom::pad;
  return answer;
}

Target::Target(const Bundle& bundle) {
  auto text = [&](const char* key) { return bundle.stringForInfoDictionaryKey(key); };
  name_ = text(Bundle::kNameKey).value_or("");
  // The name is read first so that it can stand in for a missing display name.
  displayName_ = text(Bundle::kDisplayNameKey).value_or(name_);
  version_ = text(Bundle::kShortVersionKey).value_or("");
  build_ = text(Bundle::kVersionKey).value_or("");
}

Target Target::main() { return Target(*Bundle::main()); }

}  // namespace tz
