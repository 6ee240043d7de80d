/*
 * Wires each setting to the user defaults under its key: Theme and ConsentStatus through raw-value
 * storages with their parse functions, and the flags and counter through standard typed storages.
 */
#include "app/settings/app_settings.h"

#include "utils/core/published_storage.h"

namespace tz {

// Every storage shares the one defaults object, so `defaults` is copied into each of the five
// rather than moved.
AppSettings::AppSettings(std::shared_ptr<UserDefaults> defaults)
    : theme(publishedWithStorage(Theme::automatic, kThemeKey,
                                 rawUserDefaultsStorage<Theme>(defaults, themeFromRawValue), this)),
      consentStatus(publishedWithStorage(
          ConsentStatus::disagreed, kConsentStatusKey,
          rawUserDefaultsStorage<ConsentStatus>(defaults, consentStatusFromRawValue), this)),
      onboard(publishedWithStorage(false, kOnboardKey, StandardUserDefaultsStorage<bool>{defaults},
                                   this)),
      vibrationOn(publishedWithStorage(true, kVibrationOnKey,
                                       StandardUserDefaultsStorage<bool>{defaults}, this)),
      reviewsRequested(publishedWithStorage(std::int64_t{0}, kReviewsRequestedKey,
                                            StandardUserDefaultsStorage<std::int64_t>{defaults},
                                            this)) {}

}  // namespace tz
