#pragma once

#include <optional>

namespace tz {

// Only what is set is sent; the service's defaults apply to the rest.
struct GenerationConfig {
  std::optional<int> maxOutputTokens;

  friend bool operator==(const GenerationConfig&, const GenerationConfig&) = default;
};

struct RequestOptions {
  // Whole request, answer included.
  double timeoutSeconds = 180;

  friend bool operator==(const RequestOptions&, const RequestOptions&) = default;
};

}  // namespace tz
