/*
 * Maps ConsentStatus to and from its raw string through one table, which serves raw values,
 * parsing and JSON alike.
 */
#include "app/settings/consent_status.h"

#include <string>

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// Both directions read this table, so a new case and its string are added here together.
constexpr std::pair<ConsentStatus, std::string_view> kStatuses[] = {
    {ConsentStatus::agreed, "agreed"},
    {ConsentStatus::disagreed, "disagreed"},
};

}  // namespace

std::string_view rawValue(ConsentStatus status) { return rawValueIn(kStatuses, status); }

std::optional<ConsentStatus> consentStatusFromRawValue(std::string_view raw) {
  return caseIn(kStatuses, raw);
}

void to_json(Json& json, const ConsentStatus& status) { json = std::string(rawValue(status)); }

void from_json(const Json& json, ConsentStatus& status) {
  status = decodeCaseIn(kStatuses, json, "consent status");
}

}  // namespace tz
