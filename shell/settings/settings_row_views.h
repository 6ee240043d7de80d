#pragma once

#include <functional>
#include <optional>
#include <string>

#include "swiftui/view.h"

namespace tz {

// The list rows shared by the settings screen and its sheets: a group with
// an optional upper-case header, and full-width rows of an icon, a title and
// an accessory, optionally underlined. They keep no state; what they show is
// passed in, and every action is a closure.

// A titled group of rows. Without a title there is no header and no divider.
struct SettingsGroupView {
  std::optional<std::string> title;
  ui::View icon;
  ui::View content;

  ui::View body(ui::Context& context) const;
};

// One row: icon, title (two lines at most, shrinking before it would need a
// third), a spacer and the accessory; a divider under it when underlined.
struct SettingsRowView {
  std::string title;
  ui::View icon;
  bool underlined = false;
  ui::View accessory;

  ui::View body(ui::Context& context) const;
};

// A row that opens something: the optional value and a chevron, or a
// spinning indicator in its place while what it opens is on its way. A tap
// plays the selection haptic, then runs `onTap`.
struct SettingsExpandRowView {
  std::string title;
  ui::View icon;
  bool underlined = false;
  std::optional<std::string> value;
  std::function<void()> onTap;
  bool busy = false;

  ui::View body(ui::Context& context) const;
};

// A row with a switch bound to `isOn`. `onToggle` hears every change of the
// bound value while the row is shown, also one made elsewhere.
struct SettingsSwitchRowView {
  std::string title;
  ui::View icon;
  bool underlined = false;
  std::function<void(bool)> onToggle;
  ui::Binding<bool> isOn;

  ui::View body(ui::Context& context) const;
};

// A row with a selection mark. A tap plays the selection haptic, then runs
// `onTap`.
struct SettingsCheckmarkView {
  std::string title;
  ui::View icon;
  bool underlined = false;
  bool selected = false;
  std::function<void()> onTap;

  ui::View body(ui::Context& context) const;
};

// The switch of a switch row: a capsule in the accent blue when on, grey when
// off, with its knob at the matching end. A tap flips the binding.
ui::View settingsSwitch(ui::Binding<bool> isOn);

}  // namespace tz
