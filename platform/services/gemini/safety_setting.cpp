#include "services/gemini/safety_setting.h"

#include <array>
#include <utility>

namespace tz {
namespace {

constexpr std::array<std::pair<HarmCategory, std::string_view>, 4> kCategories{{
    {HarmCategory::harassment, "HARM_CATEGORY_HARASSMENT"},
    {HarmCategory::hateSpeech, "HARM_CATEGORY_HATE_SPEECH"},
    {HarmCategory::sexuallyExplicit, "HARM_CATEGORY_SEXUALLY_EXPLICIT"},
    {HarmCategory::dangerousContent, "HARM_CATEGORY_DANGEROUS_CONTENT"},
}};

constexpr std::array<std::pair<HarmBlockThreshold, std::string_view>, 5> kThresholds{{
    {HarmBlockThreshold::blockLowAndAbove, "BLOCK_LOW_AND_ABOVE"},
    {HarmBlockThreshold::blockMediumAndAbove, "BLOCK_MEDIUM_AND_ABOVE"},
    {HarmBlockThreshold::blockOnlyHigh, "BLOCK_ONLY_HIGH"},
    {HarmBlockThreshold::blockNone, "BLOCK_NONE"},
    {HarmBlockThreshold::off, "OFF"},
}};

template <typename Table, typename Value>
std::string textOf(const Table& table, Value value) {
  for (const auto& [candidate, text] : table) {
    if (candidate == value) return std::string(text);
  }
  return {};
}

template <typename Value, typename Table>
std::optional<Value> valueOf(const Table& table, std::string_view text) {
  for (const auto& [value, candidate] : table) {
    if (candidate == text) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string rawValue(HarmCategory category) { return textOf(kCategories, category); }

std::optional<HarmCategory> harmCategoryFromRawValue(std::string_view text) {
  return valueOf<HarmCategory>(kCategories, text);
}

std::string rawValue(HarmBlockThreshold threshold) { return textOf(kThresholds, threshold); }

std::optional<HarmBlockThreshold> harmBlockThresholdFromRawValue(std::string_view text) {
  return valueOf<HarmBlockThreshold>(kThresholds, text);
}

}  // namespace tz
