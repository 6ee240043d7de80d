/*
 * Turns Remote Config values into JSON so the settings decoders can read them like an ordinary
 * document. Each value is tried as a JSON form, a Boolean, an integer and a finite number before
 * falling back to its raw text. remoteConfigDocument collects every key into one object.
 */
#include "app/remote_settings/remote_value_conversion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "foundation/decimal_number.h"

namespace tz {
namespace {

std::string_view trimmed(std::string_view text) {
  // The unsigned char parameter keeps isspace defined for high bytes. Both ends are stripped, so "
  // 7 " becomes "7".
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string lowercased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return std::nullopt;
  }
  // from_chars takes no leading "+".
  std::string_view parsed = text.front() == '+' ? text.substr(1) : text;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
  // Digits beyond the int64 range, such as twenty nines, give result_out_of_range and nullopt, so
  // that text moves on to the decimal-number step.
  if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Json> jsonValueOfRemoteValue(const RemoteConfigValue& value) {
  const std::string& text = value.stringValue;
  // This check comes before the JSON form, so an empty text gives nothing even when a JSON form
  // exists.
  if (text.empty()) return std::nullopt;
  if (value.jsonValue) return std::optional<Json>(std::in_place, *value.jsonValue);
  std::string_view trimmedText = trimmed(text);
  std::string lower = lowercased(trimmedText);
  if (lower == "true") return Json(true);
  if (lower == "false") return Json(false);
  if (auto integer = decimalInteger(trimmedText)) return Json(*integer);
  if (auto number = decimalNumber(trimmedText); number && std::isfinite(*number)) {
    return Json(*number);
  }
  // The fallback uses the untrimmed text, so " abc " keeps its spaces.
  return Json(text);
}

Json remoteConfigDocument(const RemoteConfig& config) {
  Json document = Json::object();
  for (const auto& key : config.allKeys()) {
    if (auto json = jsonValueOfRemoteValue(config.configValue(key))) document[key] = *json;
  }
  return document;
}

}  // namespace tz
