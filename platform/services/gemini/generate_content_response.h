#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/gemini/model_content.h"

namespace tz {

struct PromptFeedback {
  // The service's raw text ("SAFETY", "OTHER" ...); absent when not blocked.
  std::optional<std::string> blockReason;
  std::optional<std::string> blockReasonMessage;

  friend bool operator==(const PromptFeedback&, const PromptFeedback&) = default;
};

struct Candidate {
  ModelContent content;
  // The service's raw text ("STOP", "MAX_TOKENS", "SAFETY" ...).
  std::optional<std::string> finishReason;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

struct GenerateContentResponse {
  std::vector<Candidate> candidates;
  std::optional<PromptFeedback> promptFeedback;

  // The text parts of the first candidate joined without separator, thought
  // parts left out; nothing when there is no such part.
  std::optional<std::string> text() const;

  friend bool operator==(const GenerateContentResponse&, const GenerateContentResponse&) = default;
};

// Reads the service's JSON answer. Unknown fields are ignored; text that is
// not JSON, or a known field of the wrong shape, throws tz::Error.
GenerateContentResponse parseGenerateContentResponse(std::string_view body);

}  // namespace tz
