#pragma once

#include <memory>

#include "app/haptics/haptic_event.h"
#include "app/settings/app_settings.h"
#include "uikit/feedback_generator.h"

namespace tz {

// Plays the app's haptic feedback while the user's vibration setting is on.
// Main queue only.
class Haptics {
 public:
  // Creates both kept generators, then readies the selection generator and
  // then the notification generator.
  explicit Haptics(std::shared_ptr<const AppSettings> settings);
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // Nothing while vibration is off. A selection or a notification goes
  // through its kept generator, which is readied again for the next one; an
  // impact goes through a new generator of its style, made for it alone.
  void play(const HapticEvent& event);

  UINotificationFeedbackGenerator notificationGenerator;
  UISelectionFeedbackGenerator selectionGenerator;

 private:
  std::shared_ptr<const AppSettings> settings_;
};

// The app's haptics, reachable from views: the composition root installs
// its service at start-up; none until then (nothing is played).
std::shared_ptr<Haptics> appHaptics();
void setAppHaptics(std::shared_ptr<Haptics> haptics);

}  // namespace tz
