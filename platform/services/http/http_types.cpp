/*
 * Case-insensitive header lookup over the ordered pair list; the first matching pair wins, so
 * later duplicates are never returned.
 */
#include "services/http/http_types.h"

#include <algorithm>
#include <cctype>

namespace tz {

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
  auto equalIgnoringCase = [](std::string_view a, std::string_view b) {
    // Names of unequal length compare false; bytes pass as unsigned char so std::tolower never
    // gets a negative value.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
      return std::tolower(x) == std::tolower(y);
    });
  };
  for (const auto& [key, value] : headers) {
    if (equalIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace tz
