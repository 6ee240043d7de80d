/*
 * Converts between JSON values and the platform's types and bytes, and guards parsing. parseJson
 * first runs jsonNestingDepth over the raw text and refuses anything nested past the limit, so the
 * parser never meets deep nesting. It then turns each parser exception into the same decoding
 * error the from_json functions throw. parseJsonIfValid wraps that path and maps the error to
 * nullopt, and jsonData turns a value back into bytes, escaping slashes after the dump.
 */
#include "foundation/json.h"

#include <algorithm>
#include <string>

#include "foundation/error.h"

namespace tz {
namespace {

std::string_view stringView(const Data& data) {
  // The view borrows the bytes of `data`, so it must not outlive it.
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

}  // namespace

void throwJsonDecodingError(std::string_view detail) {
  throw Error::described(
      "Foundation.JSON", 4864,
      "The data couldn\u2019t be read because it isn\u2019t in the correct format. (" +
          std::string(detail) + ")");
}

void to_json(Json& json, const Date& date) { json = date.timeIntervalSinceReferenceDate(); }

void from_json(const Json& json, Date& date) {
  if (!json.is_number()) throwJsonDecodingError("Expected a number of seconds for a date.");
  date = Date::fromReferenceDate(json.get<double>());
}

void to_json(Json& json, const UUID& uuid) { json = uuid.uuidString(); }

void from_json(const Json& json, UUID& uuid) {
  if (!json.is_string()) throwJsonDecodingError("Expected a UUID text.");
  auto parsed = UUID::fromString(json.get_ref<const std::string&>());
  if (!parsed) throwJsonDecodingError("Invalid UUID text.");
  uuid = *parsed;
}

Json dataToJson(const Data& data) { return base64Encode(data); }

Data dataFromJson(const Json& json) {
  if (!json.is_string()) throwJsonDecodingError("Expected base64 text for data.");
  auto decoded = base64Decode(json.get_ref<const std::string&>());
  if (!decoded) throwJsonDecodingError("Invalid base64 text.");
  return std::move(*decoded);
}

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  // Escapes are tracked inside strings, so the text ["a\"[b"] counts one level: the escaped quote
  // does not end the string and the bracket after it is skipped. A closer with no opener is
  // ignored rather than taking depth below zero.
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Returning once the limit is passed keeps the pass short on deeply nested input, since the
      // caller only compares the result with the limit.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

Json parseJson(std::string_view text, std::size_t maxDepth) {
  if (jsonNestingDepth(text, maxDepth) > maxDepth) {
    throwJsonDecodingError("The data is nested more than " + std::to_string(maxDepth) +
                           " levels deep.");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throwJsonDecodingError(e.what());
  }
}

Json parseJson(const Data& data, std::size_t maxDepth) {
  return parseJson(stringView(data), maxDepth);
}

std::optional<Json> parseJsonIfValid(std::string_view text, std::size_t maxDepth) {
  try {
    return parseJson(text, maxDepth);
  } catch (const Error&) {
    // Only tz::Error is caught; both the depth refusal and parser failures arrive as that type.
    return std::nullopt;
  }
}

std::optional<Json> parseJsonIfValid(const Data& data, std::size_t maxDepth) {
  return parseJsonIfValid(stringView(data), maxDepth);
}

Data jsonData(const Json& json) {
  const std::string text = json.dump();
  // Slashes are written escaped, as the platform's JSON coder writes them; a
  // slash can only stand inside a string.
  std::string escaped;
  // Reserving one extra byte per slash means the loop never reallocates; {"a":"x/y"} grows from 11
  // bytes to 12.
  escaped.reserve(text.size() +
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')));
  for (char c : text) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return dataFromString(escaped);
}

}  // namespace tz
