/*
 * Builds the four kinds of generation failure, each under the GenerateContentError domain with a
 * user-facing description. Each keeps what explains it: the underlying Error for internal and
 * image failures, and the parsed response for blocked or early-stopped answers.
 */
#include "services/gemini/generate_content_error.h"

namespace tz {

// The enum value becomes the error code, so internalError is 0 and responseStoppedEarly is 3.
GenerateContentError::GenerateContentError(Kind kind, std::string description)
    : Error(Error::described(kDomain, static_cast<std::int64_t>(kind), std::move(description))),
      kind_(kind) {}

GenerateContentError GenerateContentError::internal(Error underlying) {
  GenerateContentError error(Kind::internalError, underlying.localizedDescription());
  error.underlying_ = std::move(underlying);
  return error;
}

GenerateContentError GenerateContentError::promptImageContent(Error underlying) {
  GenerateContentError error(Kind::promptImageContentError,
                             "The image could not be sent: " + underlying.localizedDescription());
  error.underlying_ = std::move(underlying);
  return error;
}

GenerateContentError GenerateContentError::promptBlocked(GenerateContentResponse response) {
  std::optional<std::string> reason;
  // With no promptFeedback, or feedback without a blockReason, the text reads "The prompt was
  // blocked: Unknown."; interpretGenerateContentResult takes this path for an answer with no
  // candidates.
  if (response.promptFeedback) reason = response.promptFeedback->blockReason;
  GenerateContentError error(Kind::promptBlocked,
                             "The prompt was blocked: " + reason.value_or("Unknown") + ".");
  error.response_ = std::move(response);
  return error;
}

GenerateContentError GenerateContentError::responseStoppedEarly(std::string finishReason,
                                                                GenerateContentResponse response) {
  GenerateContentError error(Kind::responseStoppedEarly,
                             "The response stopped early: " + finishReason + ".");
  error.finishReason_ = std::move(finishReason);
  error.response_ = std::move(response);
  return error;
}

// Reads the reason again from the kept response rather than storing it, so it matches what the
// description was built from.
std::optional<std::string> GenerateContentError::blockReason() const {
  if (!response_ || !response_->promptFeedback) return std::nullopt;
  return response_->promptFeedback->blockReason;
}

}  // namespace tz
