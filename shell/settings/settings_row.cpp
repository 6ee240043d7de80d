/*
 * Maps each settings row to its raw-value string and back through a single table, so both
 * directions always agree.
 */
#include "shell/settings/settings_row.h"

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// Lists each row once, with the string spelled as its enum case name; rawValueIn and caseIn both
// search this table.
constexpr std::pair<SettingsRow, std::string_view> kRows[] = {
    {SettingsRow::vibration, "vibration"}, {SettingsRow::appearance, "appearance"},
    {SettingsRow::instagram, "instagram"}, {SettingsRow::rateApp, "rateApp"},
    {SettingsRow::shareApp, "shareApp"},   {SettingsRow::privacy, "privacy"},
    {SettingsRow::eula, "eula"},           {SettingsRow::support, "support"},
};

}  // namespace

std::string_view rawValue(SettingsRow row) { return rawValueIn(kRows, row); }

std::optional<SettingsRow> settingsRowFromRawValue(std::string_view raw) {
  return caseIn(kRows, raw);
}

}  // namespace tz
