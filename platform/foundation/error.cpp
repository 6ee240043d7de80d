/*
 * Builds Error values whose what() text is fixed at construction from the localized description.
 */
#include "foundation/error.h"

namespace tz {

Error::Error(std::string domain, std::int64_t code, UserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {
  // Cached so that what() can return a pointer that stays valid for the Error's life.
  what_ = localizedDescription();
}

Error Error::described(std::string domain, std::int64_t code, std::string description) {
  return Error(std::move(domain), code, {{kLocalizedDescriptionKey, std::move(description)}});
}

std::string Error::localizedDescription() const {
  if (auto it = userInfo_.find(kLocalizedDescriptionKey); it != userInfo_.end()) {
    return it->second;
  }
  // Example: domain "X" with code 2 and no description gives "The operation couldn't be completed.
  // (X error 2.)".
  return "The operation couldn\u2019t be completed. (" + domain_ + " error " +
         std::to_string(code_) + ".)";
}

std::string describe(const std::exception& e) {
  if (auto* error = dynamic_cast<const Error*>(&e)) return error->localizedDescription();
  return e.what();
}

}  // namespace tz
