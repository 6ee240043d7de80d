#pragma once

#include <optional>

#include "foundation/json.h"
#include "services/remote_config/remote_config.h"

namespace tz {

// One remote value as JSON, in this order: an empty text gives nothing; a
// JSON form is used as it is; a text that is "true" or "false" (any case,
// white space around it ignored) a Boolean; a decimal integer in the signed
// 64-bit range ("+7", "-3") an integer; a finite decimal number a double; any
// other text, untrimmed, a string (so is a text naming a non-finite number).
std::optional<Json> jsonValueOfRemoteValue(const RemoteConfigValue& value);

// The activated configuration as one JSON object of converted values; keys
// whose conversion gives nothing are left out.
Json remoteConfigDocument(const RemoteConfig& config);

}  // namespace tz
