#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace tz {

inline constexpr const char* kRedactedMarker = "[redacted]";

// `text` with every appearance of each non-empty secret replaced by
// "[redacted]": in any letter case, and with any of its characters written as
// a JSON escape ("\u0041") or a percent escape ("%41") in either case.
std::string redactingSecrets(std::string_view text, const std::vector<std::string>& secrets);

// The error with every user-info text redacted the same way.
Error redactingSecrets(const Error& error, const std::vector<std::string>& secrets);

}  // namespace tz
