#include "app/settings/consent_status.h"

#include <string>

namespace tz {

std::string_view rawValue(ConsentStatus status) {
  return status == ConsentStatus::agreed ? "agreed" : "disagreed";
}

std::optional<ConsentStatus> consentStatusFromRawValue(std::string_view raw) {
  if (raw == "agreed") return ConsentStatus::agreed;
  if (raw == "disagreed") return ConsentStatus::disagreed;
  return std::nullopt;
}

void to_json(Json& json, const ConsentStatus& status) { json = std::string(rawValue(status)); }

void from_json(const Json& json, ConsentStatus& status) {
  if (!json.is_string()) throwJsonDecodingError("a consent status must be a string");
  auto decoded = consentStatusFromRawValue(json.get_ref<const std::string&>());
  if (!decoded) throwJsonDecodingError("unknown consent status");
  status = *decoded;
}

}  // namespace tz
