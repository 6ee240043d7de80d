#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tz {

// The settings rows that carry an action; the raw value is the case name and
// the "Value" of the screen's analytics events.
enum class SettingsRow {
  vibration,
  appearance,
  instagram,
  rateApp,
  shareApp,
  privacy,
  eula,
  support
};

inline constexpr std::array<SettingsRow, 8> kAllSettingsRows{
    SettingsRow::vibration, SettingsRow::appearance, SettingsRow::instagram, SettingsRow::rateApp,
    SettingsRow::shareApp,  SettingsRow::privacy,    SettingsRow::eula,      SettingsRow::support};

std::string_view rawValue(SettingsRow row);
// The row of a raw value, compared exactly; none for any other text.
std::optional<SettingsRow> settingsRowFromRawValue(std::string_view raw);

}  // namespace tz
