#pragma once

#include <string>

namespace tz::core {

// A locale named by its identifier ("en_US"): language code, then an
// optional region code after "_".
class Locale {
 public:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

  // The shared "en_US" locale, made once on first use.
  static const Locale& enUS();

  const std::string& identifier() const { return identifier_; }
  std::string languageCode() const;
  // Empty when the identifier names no region.
  std::string regionCode() const;

  friend bool operator==(const Locale&, const Locale&) = default;

 private:
  std::string identifier_;
};

}  // namespace tz::core
