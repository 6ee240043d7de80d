/*
 * Declares the harm categories and block thresholds a request can set, their wire-text
 * conversions, and SafetySetting, which pairs one category with one threshold for the request
 * body.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

enum class HarmCategory { harassment, hateSpeech, sexuallyExplicit, dangerousContent };

// The wire text ("HARM_CATEGORY_HARASSMENT" ...).
std::string rawValue(HarmCategory category);
std::optional<HarmCategory> harmCategoryFromRawValue(std::string_view text);

enum class HarmBlockThreshold {
  blockLowAndAbove,
  blockMediumAndAbove,
  blockOnlyHigh,
  blockNone,
  off
};

// The wire text ("BLOCK_NONE" ...).
std::string rawValue(HarmBlockThreshold threshold);
std::optional<HarmBlockThreshold> harmBlockThresholdFromRawValue(std::string_view text);

// Default construction leaves both fields uninitialised, so a setting is built with both given.
struct SafetySetting {
  HarmCategory category;
  HarmBlockThreshold threshold;

  friend bool operator==(const SafetySetting&, const SafetySetting&) = default;
};

}  // namespace tz
