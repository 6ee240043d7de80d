/*
 * Maps each authorization status to and from its raw string through one table, so both lookups
 * stay in step.
 */
#include "system/user_notifications.h"

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// These strings are what the state file stores; changing one changes how existing files are read.
constexpr std::pair<UNAuthorizationStatus, std::string_view> kStatuses[] = {
    {UNAuthorizationStatus::notDetermined, "notDetermined"},
    {UNAuthorizationStatus::denied, "denied"},
    {UNAuthorizationStatus::authorized, "authorized"},
    {UNAuthorizationStatus::provisional, "provisional"},
    {UNAuthorizationStatus::ephemeral, "ephemeral"},
};

}  // namespace

std::string_view rawValue(UNAuthorizationStatus status) { return rawValueIn(kStatuses, status); }

std::optional<UNAuthorizationStatus> unAuthorizationStatusFromRawValue(std::string_view raw) {
  return caseIn(kStatuses, raw);
}

}  // namespace tz
