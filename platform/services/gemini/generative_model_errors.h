#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace tz {

// Underlying errors made by the model client itself. A service answer with an
// HTTP error status has that status as its code.
inline constexpr const char* kModelServiceErrorDomain = "GenerativeModelService";
inline constexpr std::int64_t kUnreadableAnswerCode = -2;
inline constexpr std::int64_t kMissingCredentialsCode = -3;
inline constexpr std::int64_t kInvalidConfigurationCode = -4;
inline constexpr std::int64_t kImageEncodingCode = -5;

// User-info keys of a service error.
inline constexpr const char* kServiceStatusKey = "status";    // "RESOURCE_EXHAUSTED"
inline constexpr const char* kServiceMessageKey = "message";  // the service's own text

Error unreadableAnswerError();

// The error for an HTTP error answer, with the service's status and message
// when the body carries them. Every text in `secrets` is blanked out of it.
Error serviceStatusError(long httpStatus, std::string_view body,
                         const std::vector<std::string>& secrets);

// `text` with each non-empty secret replaced by "[redacted]", in any letter
// case and in its JSON and percent escapes.
std::string redacted(std::string text, const std::vector<std::string>& secrets);

}  // namespace tz
