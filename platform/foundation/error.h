#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace tz {

// An error value: domain, code and user info of strings. It is also the one
// exception type of the program; `throws` in the app means throwing an Error.
class Error : public std::exception {
 public:
  using UserInfo = std::map<std::string, std::string>;

  // User-info key whose value is the localized description.
  static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

  Error() = default;
  Error(std::string domain, std::int64_t code, UserInfo userInfo = {});

  // An error whose localized description is `description`.
  static Error described(std::string domain, std::int64_t code, std::string description);

  const std::string& domain() const { return domain_; }
  std::int64_t code() const { return code_; }
  const UserInfo& userInfo() const { return userInfo_; }

  // The description under kLocalizedDescriptionKey, or a generic text naming
  // the domain and code.
  std::string localizedDescription() const;

  const char* what() const noexcept override { return what_.c_str(); }

  friend bool operator==(const Error& a, const Error& b) {
    return a.domain_ == b.domain_ && a.code_ == b.code_ && a.userInfo_ == b.userInfo_;
  }

 private:
  std::string domain_;
  std::int64_t code_ = 0;
  UserInfo userInfo_;
  std::string what_;
};

// The localized description of any exception: an Error's own, else what().
std::string describe(const std::exception& e);

}  // namespace tz
