#pragma once

#include <optional>
#include <string_view>

#include "foundation/json.h"
#include "utils/core/raw_representable.h"

namespace tz {

// The user's consent to attribution tracking.
enum class ConsentStatus { agreed, disagreed };

// "agreed" or "disagreed".
std::string_view rawValue(ConsentStatus status);
std::optional<ConsentStatus> consentStatusFromRawValue(std::string_view raw);
// Stored in the user defaults by its raw value.
template <>
struct RawValueReader<ConsentStatus> {
  static std::optional<ConsentStatus> fromRawValue(std::string_view raw) {
    return consentStatusFromRawValue(raw);
  }
};

void to_json(Json& json, const ConsentStatus& status);
void from_json(const Json& json, ConsentStatus& status);

}  // namespace tz
