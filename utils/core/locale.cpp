#include "utils/core/locale.h"

namespace tz::core {

const Locale& Locale::enUS() {
  static const Locale locale("en_US");
  return locale;
}

std::string Locale::languageCode() const {
  return identifier_.substr(0, identifier_.find_first_of("_-"));
}

std::string Locale::regionCode() const {
  const auto separator = identifier_.find_last_of("_-");
  if (separator == std::string::npos) return "";
  const std::string last = identifier_.substr(separator + 1);
  // A script code ("Hans") is four letters; a region two letters or three digits.
  return last.size() == 4 ? "" : last;
}

}  // namespace tz::core
