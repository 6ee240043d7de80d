#pragma once

#include <optional>
#include <string>

#include "foundation/error.h"
#include "services/gemini/generate_content_response.h"

namespace tz {

// Why a generation failed. The cases are told apart by `kind()`.
class GenerateContentError : public Error {
 public:
  static constexpr const char* kDomain = "GenerateContentError";

  enum class Kind {
    // Transport, service status, unreadable answer, missing credentials and
    // cancellation (the underlying error then has URLError::cancelled, -999).
    internalError,
    // An inline image that cannot be sent (no bytes, no proper MIME type).
    promptImageContentError,
    // The service refused the prompt; the response says why when it can.
    promptBlocked,
    // The answer ended for a reason other than a normal stop.
    responseStoppedEarly,
  };

  static GenerateContentError internal(Error underlying);
  static GenerateContentError promptImageContent(Error underlying);
  static GenerateContentError promptBlocked(GenerateContentResponse response);
  static GenerateContentError responseStoppedEarly(std::string finishReason,
                                                   GenerateContentResponse response);

  Kind kind() const { return kind_; }
  // For internalError and promptImageContentError.
  const std::optional<Error>& underlying() const { return underlying_; }
  // For promptBlocked and responseStoppedEarly.
  const std::optional<GenerateContentResponse>& response() const { return response_; }
  // For responseStoppedEarly: the raw finish reason.
  const std::string& finishReason() const { return finishReason_; }
  // For promptBlocked: the raw block reason, when the response carries one.
  std::optional<std::string> blockReason() const;

 private:
  GenerateContentError(Kind kind, std::string description);

  Kind kind_;
  std::optional<Error> underlying_;
  std::optional<GenerateContentResponse> response_;
  std::string finishReason_;
};

}  // namespace tz
