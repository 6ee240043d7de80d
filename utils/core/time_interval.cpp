/*
 * Turns a floating count of seconds into whole hours, minutes and milliseconds, into English
 * number words, and into duration text in several styles. formatted() splits the magnitude into
 * whole seconds and hands them out greedily from the largest allowed unit down. It then either
 * joins the amounts with colons or passes each one through written(), which picks the unit names
 * from kNames by style. spelledOut() serves the spell-out style and is public on its own, and
 * durationString() is formatted() with hours, minutes and seconds.
 */
#include "utils/core/time_interval.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tz {
namespace {

// Clamps before casting, since converting a NaN or out-of-range double to an integer is undefined.
// 2^63 is exactly representable, so values at or above it saturate to the maximum, and -2^63
// itself still converts exactly.
std::int64_t truncatedToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double limit = 9223372036854775808.0;  // 2^63
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

struct UnitNames {
  const char* abbreviated;
  const char* brief;
  const char* shortName;
  const char* singular;
  const char* plural;
};

// Rows follow the unit index used throughout (0 day, 1 hour, 2 minute, 3 second), and kSeconds
// holds each unit's length in seconds in the same order.
constexpr std::array<UnitNames, 4> kNames{{
    {"d", "d", "day", "day", "days"},
    {"h", "hr", "hr", "hour", "hours"},
    {"m", "min", "min", "minute", "minutes"},
    {"s", "sec", "sec", "second", "seconds"},
}};
constexpr std::array<std::int64_t, 4> kSeconds{86400, 3600, 60, 1};

std::string twoDigits(std::int64_t value) {
  // Pads single digits only, for the non-leading positional fields: 3 gives "03", 12 stays "12".
  std::string digits = value < 10 ? "0" : "";
  digits += std::to_string(value);
  return digits;
}

std::string written(std::int64_t amount, std::size_t unit, DurationStyle style) {
  const UnitNames& names = kNames[unit];
  switch (style) {
    case DurationStyle::abbreviated:
      return std::to_string(amount) + names.abbreviated;
    case DurationStyle::brief:
      return std::to_string(amount) + names.brief;
    case DurationStyle::shortStyle:
      // Only the day unit gets a separate plural in this style: 2 days gives "2 days", but 2 hours
      // gives "2 hr".
      return std::to_string(amount) + " " +
             (unit == 0 && amount != 1 ? std::string("days") : names.shortName);
    case DurationStyle::full:
      return std::to_string(amount) + " " + (amount == 1 ? names.singular : names.plural);
    case DurationStyle::spellOut:
      return spelledOut(amount) + " " + (amount == 1 ? names.singular : names.plural);
    case DurationStyle::positional:
      break;
  }
  return std::to_string(amount);
}

}  // namespace

// Truncates to whole seconds first and then divides as integers, so -3599.5 becomes -3599 and then
// 0.
std::int64_t hours(TimeInterval interval) { return truncatedToInteger(interval) / 3600; }

// Divides before truncating, unlike hours(), so 119.9 gives 1.
std::int64_t minutes(TimeInterval interval) { return truncatedToInteger(interval / 60); }

std::int64_t milliseconds(TimeInterval interval) {
  if (!std::isfinite(interval)) return 0;
  // fmod keeps the dividend's sign, so -1.25 gives -250. Infinities are filtered out first because
  // fmod of them is NaN.
  return truncatedToInteger(std::fmod(interval, 1.0) * 1000);
}

std::string spelledOut(std::int64_t number) {
  static const char* const kSmall[] = {"zero",    "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                      "fifty", "sixty", "seventy", "eighty", "ninety"};
  static const std::array<std::pair<std::uint64_t, const char*>, 6> kScales{{
      {1000000000000000000ULL, "quintillion"},
      {1000000000000000ULL, "quadrillion"},
      {1000000000000ULL, "trillion"},
      {1000000000ULL, "billion"},
      {1000000ULL, "million"},
      {1000ULL, "thousand"},
  }};
  // Words for 0 to 999. An exact hundred ends after "hundred", so 300 gives "three hundred", while
  // 342 gives "three hundred forty-two".
  auto below1000 = [&](std::uint64_t n) {
    std::string part;
    if (n >= 100) {
      part = std::string(kSmall[n / 100]) + " hundred";
      n %= 100;
      if (n == 0) return part;
      part += " ";
    }
    if (n >= 20) {
      part += kTens[n / 10];
      if (n % 10) part += std::string("-") + kSmall[n % 10];
    } else {
      part += kSmall[n];
    }
    return part;
  };
  // The magnitude through unsigned arithmetic, so the smallest value works too.
  std::uint64_t rest =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  std::string text;
  auto addWords = [&text](const std::string& words) {
    if (!text.empty()) text += ' ';
    text += words;
  };
  // Works from the largest scale down. Each non-zero group adds its quotient in words and then the
  // scale name, so 1234567 gives "one million", then "two hundred thirty-four thousand", then the
  // rest.
  for (const auto& [scale, name] : kScales) {
    if (rest >= scale) {
      addWords(below1000(rest / scale));
      addWords(name);
      rest %= scale;
    }
  }
  // The last group below a thousand is added when it is non-zero or when nothing was written yet,
  // so 0 gives "zero" and 2000 ends at "two thousand".
  if (rest > 0 || text.empty()) addWords(below1000(rest));
  return number < 0 ? "minus " + text : text;
}

std::optional<std::string> formatted(TimeInterval interval, DurationUnits units,
                                     DurationStyle style) {
  if (units.empty() || !std::isfinite(interval)) return std::nullopt;
  // Laid out by unit index so it lines up with kNames and kSeconds.
  const bool allowed[4] = {units.day, units.hour, units.minute, units.second};
  const bool negative = interval < 0;
  // Whole seconds of the magnitude; the smallest allowed unit takes the rest.
  std::uint64_t rest = static_cast<std::uint64_t>(std::min(std::fabs(interval), 9.2e18));
  // Units that are not allowed keep amount 0, and the 9.2e18 cap keeps every quotient inside
  // int64.
  std::array<std::int64_t, 4> amounts{};
  std::size_t smallest = 0;
  // Greedy split: 3723 s in hours, minutes and seconds gives 1 h (rest 123), 2 min (rest 3), 3 s.
  // The remainder below the smallest allowed unit is dropped, so 90 s in hours and minutes gives 1
  // min.
  for (std::size_t unit = 0; unit < 4; ++unit) {
    if (!allowed[unit]) continue;
    amounts[unit] = static_cast<std::int64_t>(rest / kSeconds[unit]);
    rest %= kSeconds[unit];
    smallest = unit;
  }

  std::string text;
  if (style == DurationStyle::positional) {
    std::vector<std::size_t> shown;
    for (std::size_t unit = 0; unit < 4; ++unit) {
      if (allowed[unit]) shown.push_back(unit);
    }
    // Leading zero units go while at least two units are left.
    std::size_t first = 0;
    while (first + 2 < shown.size() && amounts[shown[first]] == 0) ++first;
    // 63 s in h:m:s drops the zero hour and gives "1:03", while 0 s keeps two fields, "0:00". Only
    // the first shown field is left unpadded.
    for (std::size_t i = first; i < shown.size(); ++i) {
      if (i > first) text += ":";
      text += i == first ? std::to_string(amounts[shown[i]]) : twoDigits(amounts[shown[i]]);
    }
  } else {
    const char* separator =
        style == DurationStyle::abbreviated || style == DurationStyle::brief ? " " : ", ";
    for (std::size_t unit = 0; unit < 4; ++unit) {
      // Zero amounts are skipped, so 3603 s reads "1 hour, 3 seconds" in the full style.
      if (!allowed[unit] || amounts[unit] == 0) continue;
      if (!text.empty()) text += separator;
      text += written(amounts[unit], unit, style);
    }
    // When every amount is zero, a single zero of the smallest allowed unit is written, e.g. "0
    // seconds" in the full style.
    if (text.empty()) text = written(0, smallest, style);
  }
  // The sign is added only to non-zero output, so -0.4 s gives "0:00" rather than "-0:00", while
  // -3723 s gives "-1:02:03".
  const bool nonZero = amounts != std::array<std::int64_t, 4>{};
  if (negative && nonZero) text = "-" + text;
  return text;
}

std::optional<std::string> durationString(TimeInterval interval, DurationStyle style) {
  return formatted(interval, DurationUnits::hoursMinutesSeconds(), style);
}

}  // namespace tz
