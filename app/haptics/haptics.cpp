/*
 * Keeps the process-wide Haptics in a function-local static that setAppHaptics replaces and
 * appHaptics copies out, and plays events through generators, checking the vibration setting on
 * every call.
 */
#include "app/haptics/haptics.h"

namespace tz {

namespace {
std::shared_ptr<Haptics>& installedHaptics() {
  static std::shared_ptr<Haptics> haptics;
  // Empty until setAppHaptics runs, so appHaptics returns a null pointer before then.
  return haptics;
}
}  // namespace

std::shared_ptr<Haptics> appHaptics() { return installedHaptics(); }

void setAppHaptics(std::shared_ptr<Haptics> haptics) { installedHaptics() = std::move(haptics); }

Haptics::Haptics(std::shared_ptr<const AppSettings> settings) : settings_(std::move(settings)) {
  selectionGenerator.prepare();
  notificationGenerator.prepare();
}

void Haptics::play(const HapticEvent& event) {
  if (!settings_->vibrationOn.value()) return;
  const auto& value = event.value();
  if (std::holds_alternative<HapticEvent::Selection>(value)) {
    selectionGenerator.selectionChanged();
    // Each kept generator is readied again right after it fires, as the constructor first did.
    selectionGenerator.prepare();
  } else if (const auto* impact = std::get_if<HapticEvent::Impact>(&value)) {
    // Impact generators are made per call because the style differs from event to event.
    UIImpactFeedbackGenerator(impact->style).impactOccurred();
  } else if (const auto* notification = std::get_if<HapticEvent::Notification>(&value)) {
    notificationGenerator.notificationOccurred(notification->type);
    notificationGenerator.prepare();
  }
}

}  // namespace tz
