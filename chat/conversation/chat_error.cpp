/*
 * Turns chat failures into Error values with fixed codes and messages, and formats any Error the
 * way the platform writes one.
 */
#include "chat/conversation/chat_error.h"

namespace tz {

Error makeError(ChatError error) {
  switch (error) {
    case ChatError::unknown:
      return Error::described(kChatErrorDomain, 0, "The answer could not be made.");
    case ChatError::emptyMessages:
      return Error::described(kChatErrorDomain, 1, "There is no message to answer.");
  }
  // Reached only for a value outside the declared cases.
  return Error(kChatErrorDomain, 0);
}

std::string platformDescription(const Error& error) {
  return "Error Domain=" + error.domain() + " Code=" + std::to_string(error.code()) + " \"" +
         error.localizedDescription() + "\"";
}

}  // namespace tz
