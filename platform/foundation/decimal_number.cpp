/*
 * Parses a whole string as a double with std::from_chars, independent of locale, also accepting a
 * single leading "+".
 */
#include "foundation/decimal_number.h"

#include <charconv>
#include <system_error>

namespace tz {

std::optional<double> decimalNumber(std::string_view text) {
  // from_chars takes no leading "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check, "+-1" would parse as -1 once the "+" is removed.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "2.5x" leaves end short, and out-of-range input such as "1e999" sets an
  // error; both give nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tz
