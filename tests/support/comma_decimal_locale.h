#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "temporary_folder.h"

namespace tz::testing {

// Makes the process write and read numbers with a comma for the decimal point
// (the numeric part of the C locale, as a German desktop would have it) while
// the value lives. The locale is compiled from a small definition with
// localedef (Debian's libc-bin, with the character maps of `locales`) into a
// temporary folder that LOCPATH points at.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    folder_.write("comma.def",
                  "LC_NUMERIC\n"
                  "decimal_point \"<U002C>\"\n"
                  "thousands_sep \"<U002E>\"\n"
                  "grouping 3\n"
                  "END LC_NUMERIC\n");
    const std::string command = "localedef -c -i '" + (folder_ / "comma.def").string() + "' '" +
                                (folder_ / "comma_decimal").string() + "' >/dev/null 2>&1";
    // localedef warns of the categories the definition leaves out and says
    // so in its exit status; the numeric category is what counts.
    (void)std::system(command.c_str());
    if (const char* path = std::getenv("LOCPATH")) oldLocPath_ = path;
    ::setenv("LOCPATH", folder_.path().c_str(), 1);
    oldNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
    active_ = std::setlocale(LC_NUMERIC, "comma_decimal") != nullptr;
  }
  ~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, oldNumeric_.c_str());
    if (oldLocPath_) {
      ::setenv("LOCPATH", oldLocPath_->c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // True once the C library reads "0,5" as a half: the locale is in force.
  bool active() const { return active_ && std::strtod("0,5", nullptr) == 0.5; }

 private:
  TemporaryFolder folder_;
  std::string oldNumeric_;
  std::optional<std::string> oldLocPath_;
  bool active_ = false;
};

}  // namespace tz::testing
