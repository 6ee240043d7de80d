#pragma once

#include <string>

#include "chat/conversation/chat_view_model_state.h"
#include "foundation/error.h"

namespace tz {

// The cancellation code of an aborted request.
inline constexpr std::int64_t kCancelledRequestCode = -999;

// What a failed generation shows and reports.
struct GenerationFailure {
  // The state the screen shows: an error with its text, or normal for a
  // cancelled request.
  ChatViewModelState state;
  // The "Description" parameter of the "Message Response Error" event.
  std::string description;

  friend bool operator==(const GenerationFailure&, const GenerationFailure&) = default;
};

// The failure for an error of the model client (GenerateContentError) or any
// other error:
// - internal error with an underlying error of code -999: normal;
// - any other internal error: the underlying error's localized description;
// - an image the client cannot send: "Something went wrong." (localized);
// - prompt blocked: "Response was blocked due to: " + block reason or "Unknown";
// - stopped early: "Response stopped early due to: " + finish reason;
// - anything else: "Something went wrong." (localized).
GenerationFailure generationFailure(const Error& error);

}  // namespace tz
