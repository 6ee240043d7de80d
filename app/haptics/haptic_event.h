/*
 * Wraps a variant of three feedback kinds behind factory functions, so an event can only be built
 * as a selection, an impact or a notification. Defaulted equality compares the case and its
 * payload, and a std::hash specialization lets events key unordered containers.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <variant>

#include "uikit/feedback_generator.h"

namespace tz {

// One haptic feedback: a selection change, an impact of a style, or a
// notification of a type. Equal when the case and the payload are equal.
class HapticEvent {
 public:
  struct Selection {
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  struct Impact {
    UIImpactFeedbackGenerator::Style style;
    friend bool operator==(const Impact&, const Impact&) = default;
  };
  struct Notification {
    UINotificationFeedbackGenerator::FeedbackType type;
    friend bool operator==(const Notification&, const Notification&) = default;
  };
  using Value = std::variant<Selection, Impact, Notification>;

  static HapticEvent selection() { return HapticEvent(Selection{}); }
  static HapticEvent impact(UIImpactFeedbackGenerator::Style style) {
    return HapticEvent(Impact{style});
  }
  static HapticEvent notification(UINotificationFeedbackGenerator::FeedbackType type) {
    return HapticEvent(Notification{type});
  }

  const Value& value() const { return value_; }

  friend bool operator==(const HapticEvent&, const HapticEvent&) = default;

 private:
  // The private constructor leaves the factories as the only way to make an event.
  explicit HapticEvent(Value value) : value_(value) {}
  Value value_;
};

}  // namespace tz

template <>
struct std::hash<tz::HapticEvent> {
  std::size_t operator()(const tz::HapticEvent& event) const noexcept {
    const auto& value = event.value();
    std::size_t payload = 0;
    if (const auto* impact = std::get_if<tz::HapticEvent::Impact>(&value)) {
      payload = static_cast<std::size_t>(impact->style);
    } else if (const auto* notification = std::get_if<tz::HapticEvent::Notification>(&value)) {
      payload = static_cast<std::size_t>(notification->type);
    }
    // The hash is the case index times 31 plus the style or type as an integer. A selection hashes
    // to 0, and an impact whose style converts to 2 hashes to 33. Different cases can collide once
    // payload values reach 31; equality still tells them apart.
    return value.index() * 31 + payload;
  }
};
