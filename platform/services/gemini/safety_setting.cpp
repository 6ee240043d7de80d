/*
 * Maps harm categories and block thresholds to and from their wire text through two fixed tables,
 * each row pairing one enumerator with its string. rawValue looks up the string for an enumerator,
 * and the FromRawValue functions look up the enumerator for a string, with no value when the text
 * matches no row.
 */
#include "services/gemini/safety_setting.h"

#include <array>
#include <utility>

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// Both directions of the mapping read this one table, so a new enumerator needs a row here and a
// larger array size.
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

}  // namespace

std::string rawValue(HarmCategory category) {
  return std::string(rawValueIn(kCategories, category));
}

std::optional<HarmCategory> harmCategoryFromRawValue(std::string_view text) {
  return caseIn(kCategories, text);
}

std::string rawValue(HarmBlockThreshold threshold) {
  return std::string(rawValueIn(kThresholds, threshold));
}

std::optional<HarmBlockThreshold> harmBlockThresholdFromRawValue(std::string_view text) {
  return caseIn(kThresholds, text);
}

}  // namespace tz
