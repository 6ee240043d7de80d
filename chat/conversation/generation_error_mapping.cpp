/*
 * Turns a failed generation's error into what the chat screen shows and what the error event
 * reports: first whether the error came from the model client, then which of its kinds it is.
 */
#include "chat/conversation/generation_error_mapping.h"

#include "app/resources/generated_strings.h"
#include "chat/conversation/chat_error.h"
#include "services/gemini/generate_content_error.h"

namespace tz {

GenerationFailure generationFailure(const Error& error) {
  const auto& somethingWentWrong = GeneratedStrings::General::somethingWentWrong();
  // An error that is not from the model client shows the generic localized text and reports the
  // platform's own description.
  const auto* client = dynamic_cast<const GenerateContentError*>(&error);
  if (client == nullptr) {
    return {ChatViewModelState::error(somethingWentWrong), platformDescription(error)};
  }
  switch (client->kind()) {
    case GenerateContentError::Kind::internalError: {
      // With no underlying error attached, the client error itself is checked; code -999 puts the
      // screen back to normal and shows no error bubble.
      const Error underlying = client->underlying().value_or(static_cast<const Error&>(*client));
      if (underlying.code() == kCancelledRequestCode) {
        return {ChatViewModelState::normal(), platformDescription(underlying)};
      }
      return {ChatViewModelState::error(underlying.localizedDescription()),
              platformDescription(underlying)};
    }
    // The image error's own text is never shown; only its description goes into the event.
    case GenerateContentError::Kind::promptImageContentError: {
      const Error underlying = client->underlying().value_or(static_cast<const Error&>(*client));
      return {ChatViewModelState::error(somethingWentWrong), platformDescription(underlying)};
    }
    case GenerateContentError::Kind::promptBlocked:
      return {ChatViewModelState::error("Response was blocked due to: " +
                                        client->blockReason().value_or("Unknown")),
              "prompt blocked"};
    case GenerateContentError::Kind::responseStoppedEarly:
      return {ChatViewModelState::error("Response stopped early due to: " + client->finishReason()),
              "response stopped early"};
  }
  // Reached only for a client error kind outside the four cases handled above.
  return {ChatViewModelState::error(somethingWentWrong), platformDescription(error)};
}

}  // namespace tz
