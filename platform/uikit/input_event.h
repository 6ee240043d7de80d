#pragma once

#include <cstdint>
#include <string>

#include "foundation/option_set.h"
#include "graphics/geometry.h"

namespace tz {

// Keys the window passes on besides plain text.
enum class KeyCode {
  character,  // plain text in `text`
  enter,
  tab,
  backspace,
  deleteForward,
  escape,
  left,
  right,
  up,
  down,
  home,
  end,
  pageUp,
  pageDown,
  other,
};

// The modifier keys held down with a key.
struct KeyModifiers : OptionSet<KeyModifiers, std::uint8_t> {
  static constexpr KeyModifiers shift() { return {1u << 0}; }
  static constexpr KeyModifiers control() { return {1u << 1}; }
  static constexpr KeyModifiers alt() { return {1u << 2}; }
  static constexpr KeyModifiers meta() { return {1u << 3}; }
};

// One key press from the desktop keyboard. `text` holds what the key (or an
// input method's commit) types, as UTF-8; it may be empty for control keys.
struct KeyEvent {
  KeyCode key = KeyCode::other;
  std::string text;
  KeyModifiers modifiers{};

  bool shift() const { return modifiers.contains(KeyModifiers::shift()); }
  bool control() const { return modifiers.contains(KeyModifiers::control()); }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A wheel or touchpad scroll at a point of the window. Deltas are in points,
// positive `dy` moves the content up (as a finger dragging upward would).
struct ScrollWheelEvent {
  Point location;
  double dx = 0;
  double dy = 0;
  double timestamp = 0;
  bool precise = false;  // touchpad: pixel deltas rather than wheel notches
  friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

}  // namespace tz
