#pragma once

#include <cstdint>
#include <memory>

#include "app/settings/consent_status.h"
#include "app/settings/theme.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "foundation/user_defaults.h"

namespace tz {

// The settings of the app and its user. Every property starts with its stored
// value (or its default when nothing readable is stored) and is written under
// its key at once, on construction and on every assignment.
class AppSettings : public ObservableObject {
 public:
  // Keys in the user defaults.
  static constexpr const char* kThemeKey = "theme";
  static constexpr const char* kConsentStatusKey = "consent-status";
  static constexpr const char* kOnboardKey = "is-onboard";
  static constexpr const char* kVibrationOnKey = "vibration-on";
  static constexpr const char* kReviewsRequestedKey = "reviews-requested";

  // Over the standard user defaults unless others are given (tests).
  explicit AppSettings(std::shared_ptr<UserDefaults> defaults = UserDefaults::standard());
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  // The appearance; default automatic.
  Published<Theme> theme;
  // Consent to attribution tracking; default disagreed.
  Published<ConsentStatus> consentStatus;
  // Onboarding is done; default false.
  Published<bool> onboard;
  // Haptics may play; default true.
  Published<bool> vibrationOn;
  // How many times the review prompt was asked for; default 0.
  Published<std::int64_t> reviewsRequested;
};

}  // namespace tz
