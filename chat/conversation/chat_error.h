#pragma once

#include <string>

#include "foundation/error.h"

namespace tz {

// Failures of the chat view model itself. Only `unknown` is raised: an
// attachment image that cannot be read, or an answer without text.
enum class ChatError { unknown, emptyMessages };

inline constexpr const char* kChatErrorDomain = "Tezmo.ChatViewModel.ChatError";

// The error value of a case: domain kChatErrorDomain, code = the case's index.
Error makeError(ChatError error);

// The long form of an error, as the platform writes an error object:
//   Error Domain=<domain> Code=<code> "<localized description>"
// This is the "Description" parameter of the response error event. It holds
// nothing of the user info besides the localized description.
std::string platformDescription(const Error& error);

}  // namespace tz
