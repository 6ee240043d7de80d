#include "shell/settings/settings_row.h"

namespace tz {

std::string_view rawValue(SettingsRow row) {
  switch (row) {
    case SettingsRow::vibration:
      return "vibration";
    case SettingsRow::appearance:
      return "appearance";
    case SettingsRow::instagram:
      return "instagram";
    case SettingsRow::rateApp:
      return "rateApp";
    case SettingsRow::shareApp:
      return "shareApp";
    case SettingsRow::privacy:
      return "privacy";
    case SettingsRow::eula:
      return "eula";
    case SettingsRow::support:
      return "support";
  }
  return "";
}

std::optional<SettingsRow> settingsRowFromRawValue(std::string_view raw) {
  for (SettingsRow row : kAllSettingsRows) {
    if (rawValue(row) == raw) return row;
  }
  return std::nullopt;
}

}  // namespace tz
