#pragma once

#include <memory>

#include "combine/observable_object.h"
#include "combine/published.h"
#include "foundation/user_defaults.h"

namespace tz {

// The developers' switches, kept in the user defaults like AppSettings.
class DevSettings : public ObservableObject {
 public:
  static constexpr const char* kFreshStartKey = "fresh-start";

  explicit DevSettings(std::shared_ptr<UserDefaults> defaults = UserDefaults::standard());
  DevSettings(const DevSettings&) = delete;
  DevSettings& operator=(const DevSettings&) = delete;

  // Start as after a fresh install (onboarding again); default false.
  Published<bool> freshStart;
};

}  // namespace tz
