#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/data.h"

namespace tz {

// Two lower-case hexadecimal digits per byte, no separator.
std::string hexString(const Data& data);

// The bytes of hexadecimal text, read two characters at a time. A pair is
// two hex digits (either case), or a sign and one digit ("+f" is 15, "-0" is
// 0); anything else, or an odd length, reports "corrupted hex string" as a
// soft assertion and gives nothing. Empty text gives empty data.
std::optional<Data> dataFromHexString(std::string_view text);

}  // namespace tz
