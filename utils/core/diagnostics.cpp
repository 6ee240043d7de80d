/*
 * Builds diagnostic text: JSON re-indented by two spaces with its keys kept in source order, text
 * maps written as ["key": "value", ...] with escaped quotes and control characters, and a request
 * line that joins URL, method and headers. requestDescription uses optionalDescription from the
 * header and dictionaryDescription for the headers.
 */
#include "utils/core/diagnostics.h"

#include <nlohmann/json.hpp>

namespace tz {
namespace {

// Quotes text the way diagnostic dictionaries show it.
std::string quotedText(std::string_view text) {
  std::string out = "\"";
  // Only quote, backslash, LF, tab and CR are escaped; every other byte is copied as it is.
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string jsonDescription(std::string_view json) {
  try {
    const auto parsed = nlohmann::ordered_json::parse(json);
    // A top-level scalar such as 42 parses but is still reported as invalid.
    if (!parsed.is_object() && !parsed.is_array()) return "Invalid JSON data";
    std::string text = "\n";
    // The replace handler swaps invalid UTF-8 inside strings for a replacement character instead
    // of throwing, and ensure_ascii false leaves non-ASCII text unescaped.
    text += parsed.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return text;
  } catch (const nlohmann::json::exception&) {
    return "Invalid JSON data";
  }
}

std::string jsonDescription(const Data& json) {
  return jsonDescription(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
}

std::string dictionaryDescription(const std::map<std::string, std::string>& dictionary) {
  // Entries come out in the map's sorted key order.
  if (dictionary.empty()) return "[:]";
  std::string out = "[";
  bool first = true;
  for (const auto& [key, value] : dictionary) {
    if (!first) out += ", ";
    first = false;
    out += quotedText(key) + ": " + quotedText(value);
  }
  return out + "]";
}

std::string requestDescription(const std::optional<std::string>& url,
                               const std::optional<std::string>& method,
                               const std::optional<std::map<std::string, std::string>>& headers) {
  // Example: URL "/a", no method and empty headers give "/a | nil | Headers: [:]".
  return optionalDescription(url) + " | " + optionalDescription(method) +
         " | Headers: " + (headers ? dictionaryDescription(*headers) : "nil");
}

}  // namespace tz
