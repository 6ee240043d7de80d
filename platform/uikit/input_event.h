#pragma once

#include <cstdint>
#include <string>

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

enum KeyModifier : std::uint8_t {
  keyModifierNone = 0,
  keyModifierShift = 1 << 0,
  keyModifierControl = 1 << 1,
  keyModifierAlt = 1 << 2,
  keyModifierMeta = 1 << 3,
};

// One key press from the desktop keyboard. `text` holds what the key (or an
// input method's commit) types, as UTF-8; it may be empty for control keys.
struct KeyEvent {
  KeyCode key = KeyCode::other;
  std::string text;
  std::uint8_t modifiers = keyModifierNone;

  bool shift() const { return (modifiers & keyModifierShift) != 0; }
  bool control() const { return (modifiers & keyModifierControl) != 0; }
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
