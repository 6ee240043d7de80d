/*
 * Formats a chat's date for the history list as day, month abbreviation and year, in the order of
 * the locale's numeric date pattern, then adds the time in 12- or 24-hour form.
 * historyDateConventions opens the named locale, falling back to "C", and reads its date pattern,
 * time pattern and AM text. It also formats the month and day period for the date. historyDateText
 * builds the text from those conventions and the date's local time.
 */
#include "chat/history_view/history_date_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <ctime>
#include <string_view>

namespace tz {
namespace {

std::tm localTime(Date date) {
  // Flooring puts a time just before the epoch, such as -0.5 seconds, in the previous second
  // instead of rounding toward zero.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string format(const char* pattern, const std::tm& time, locale_t locale) {
  char buffer[128];
  const std::size_t length = strftime_l(buffer, sizeof buffer, pattern, &time, locale);
  // strftime_l returns 0 when the result does not fit, which gives an empty string.
  return std::string(buffer, length);
}

// The order of day, month and year in a locale's numeric date pattern.
HistoryDateConventions::Order orderOf(std::string_view pattern) {
  std::size_t day = std::string_view::npos;
  std::size_t month = std::string_view::npos;
  std::size_t year = std::string_view::npos;
  // The loop stops one short of the end, so a trailing '%' has no field to read; each field keeps
  // only its first position.
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    const char field = pattern[++i];
    if ((field == 'd' || field == 'e') && day == std::string_view::npos) day = i;
    if ((field == 'm' || field == 'b' || field == 'B') && month == std::string_view::npos)
      month = i;
    if ((field == 'Y' || field == 'y') && year == std::string_view::npos) year = i;
  }
  // For "%m/%d/%y" the positions are month 1, day 4 and year 7, which gives monthDayYear.
  // "%d.%m.%Y" puts day 1 before month 4, which gives dayMonthYear. A field that is not found
  // stays npos, so a pattern with none of them falls to monthDayYear.
  if (year < month && year < day) return HistoryDateConventions::Order::yearMonthDay;
  if (day < month) return HistoryDateConventions::Order::dayMonthYear;
  return HistoryDateConventions::Order::monthDayYear;
}

bool usesTwelveHours(std::string_view timePattern) {
  return timePattern.find("%r") != std::string_view::npos ||
         timePattern.find("%I") != std::string_view::npos ||
         timePattern.find("%l") != std::string_view::npos;
}

}  // namespace

HistoryDateConventions historyDateConventions(Date date, const std::string& localeName) {
  locale_t locale = newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  if (!locale) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::tm time = localTime(date);
  HistoryDateConventions conventions;
  conventions.order = orderOf(nl_langinfo_l(D_FMT, locale));
  const std::string_view amText = nl_langinfo_l(AM_STR, locale);
  // A locale with no AM text counts as 24-hour whatever its time pattern says.
  conventions.twelveHour = !amText.empty() && usesTwelveHours(nl_langinfo_l(T_FMT, locale));
  conventions.monthAbbreviation = format("%b", time, locale);
  conventions.dayPeriod = format("%p", time, locale);
  freelocale(locale);
  return conventions;
}

std::string historyDateText(Date date, const HistoryDateConventions& conventions) {
  const std::tm time = localTime(date);
  const std::string day = std::to_string(time.tm_mday);
  const std::string year = std::to_string(time.tm_year + 1900);
  const std::string& month = conventions.monthAbbreviation;
  std::string text;
  switch (conventions.order) {
    case HistoryDateConventions::Order::monthDayYear:
      text = month + " " + day + ", " + year;
      break;
    case HistoryDateConventions::Order::dayMonthYear:
      text = day + " " + month + " " + year;
      break;
    case HistoryDateConventions::Order::yearMonthDay:
      text = year + " " + month + " " + day;
      break;
  }
  char clock[16];
  if (conventions.twelveHour) {
    // Hours 0 and 12 show as 12 and hour 13 as 1; the day period is the one stored in the
    // conventions.
    const int hour = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    std::snprintf(clock, sizeof clock, "%d:%02d", hour, time.tm_min);
    return text + ", " + clock + " " + conventions.dayPeriod;
  }
  std::snprintf(clock, sizeof clock, "%02d:%02d", time.tm_hour, time.tm_min);
  return text + ", " + clock;
}

std::string historyDateText(Date date, const std::string& localeName) {
  return historyDateText(date, historyDateConventions(date, localeName));
}

}  // namespace tz
