/*
 * Gives Storage typed readers on top of its untyped value/setValue pair, and implements two
 * stores: a plain map, and one that converts values to and from user-defaults property-list
 * values. Reads from user defaults come back as a std::any holding the variant's current
 * alternative, which the typed readers then cast. Writes are converted first; a value that cannot
 * be converted, or that the defaults refuse, is reported as a soft assertion.
 */
#include "utils/core/key_value_storage.h"

#include <limits>
#include <variant>

#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

// The value as T when it holds one of `Types`.
template <typename T, typename... Types>
std::optional<T> castFirst(const std::any& value) {
  // std::any_cast matches only the exact held type, so at most one of Types succeeds; for example,
  // an any holding short 5 becomes int64_t 5.
  std::optional<T> result;
  auto attempt = [&]<typename U>() {
    if (auto* v = std::any_cast<U>(&value); v && !result) result = static_cast<T>(*v);
  };
  (attempt.template operator()<Types>(), ...);
  return result;
}

std::optional<std::int64_t> signedFrom(const std::any& value) {
  return castFirst<std::int64_t, int, long, long long, short, signed char>(value);
}

std::optional<std::uint64_t> unsignedFrom(const std::any& value) {
  return castFirst<std::uint64_t, unsigned, unsigned long, unsigned long long, unsigned short,
                   unsigned char>(value);
}

// The property-list form of a value; nothing for a kind user defaults cannot hold.
std::optional<PropertyListValue> propertyListValue(const std::any& value) {
  if (auto* v = std::any_cast<PropertyListValue>(&value)) return *v;
  if (auto* v = std::any_cast<std::string>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<const char*>(&value)) return PropertyListValue(std::string(*v));
  if (auto* v = std::any_cast<bool>(&value)) return PropertyListValue(*v);
  if (auto v = signedFrom(value)) {
    return PropertyListValue(*v);
  }
  if (auto v = unsignedFrom(value)) {
    // Values above INT64_MAX have no signed 64-bit form; for example, uint64 2^63 gives nothing,
    // which setValue reports as unsupported.
    if (*v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return PropertyListValue(static_cast<std::int64_t>(*v));
  }
  if (auto* v = std::any_cast<double>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<float>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<Data>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<Date>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<PropertyListArray>(&value)) return PropertyListValue(*v);
  if (auto* v = std::any_cast<PropertyListDictionary>(&value)) return PropertyListValue(*v);
  return std::nullopt;
}

}  // namespace

// The stored any must hold Data itself; a missing key and a value of another kind both give
// nothing.
std::optional<Data> Storage::data(const std::string& key) const {
  auto stored = value(key);
  if (auto* v = stored ? std::any_cast<Data>(&*stored) : nullptr) return *v;
  return std::nullopt;
}

std::optional<bool> Storage::boolean(const std::string& key) const {
  auto stored = value(key);
  if (auto* v = stored ? std::any_cast<bool>(&*stored) : nullptr) return *v;
  return std::nullopt;
}

// Any listed signed type is widened to int64_t; an unsigned or Boolean value gives nothing.
std::optional<std::int64_t> Storage::integer(const std::string& key) const {
  auto stored = value(key);
  if (!stored) return std::nullopt;
  return signedFrom(*stored);
}

std::optional<std::uint64_t> Storage::unsignedInteger(const std::string& key) const {
  auto stored = value(key);
  if (!stored) return std::nullopt;
  return unsignedFrom(*stored);
}

std::optional<double> Storage::doubleValue(const std::string& key) const {
  auto stored = value(key);
  // Only an exact double matches, so a stored float or integer gives nothing here.
  if (auto* v = stored ? std::any_cast<double>(&*stored) : nullptr) return *v;
  return std::nullopt;
}

std::optional<std::string> Storage::string(const std::string& key) const {
  auto stored = value(key);
  if (!stored) return std::nullopt;
  // Text stored as const char* is copied into a std::string.
  if (auto* v = std::any_cast<std::string>(&*stored)) return *v;
  if (auto* v = std::any_cast<const char*>(&*stored)) return std::string(*v);
  return std::nullopt;
}

std::optional<UUID> Storage::uuid(const std::string& key) const {
  auto text = string(key);
  if (!text) return std::nullopt;
  return UUID::fromString(*text);
}

void Storage::setUUID(const UUID& uuid, const std::string& key) {
  // Kept as text, so uuid() reads it back through string() on either store.
  setValue(std::any(uuid.uuidString()), key);
}

std::optional<std::any> InMemoryStorage::value(const std::string& key) const {
  if (auto it = hash_.find(key); it != hash_.end()) return it->second;
  return std::nullopt;
}

// Assigning through operator[] replaces an existing value for the key; storing nothing erases it,
// and erasing an absent key does nothing.
void InMemoryStorage::setValue(std::optional<std::any> value, const std::string& key) {
  if (value) {
    hash_[key] = std::move(*value);
  } else {
    hash_.erase(key);
  }
}

UserDefaultsStorage::UserDefaultsStorage(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

std::optional<std::any> UserDefaultsStorage::value(const std::string& key) const {
  auto stored = defaults_->object(key);
  if (!stored) return std::nullopt;
  // Each variant alternative is wrapped as a std::any of its own type, so the typed readers cast
  // against that type, not PropertyListValue.
  return std::visit([](const auto& inner) { return std::any(inner); }, stored->storage);
}

void UserDefaultsStorage::setValue(std::optional<std::any> value, const std::string& key) {
  if (!value) {
    // Storing nothing removes the key from the defaults.
    defaults_->remove(key);
    return;
  }
  auto converted = propertyListValue(*value);
  if (!converted) {
    softAssertionFailure("unsupported storage value", "key: " + key);
    return;
  }
  // A false return from set is reported together with the key's name.
  if (!defaults_->set(key, std::move(*converted))) {
    softAssertionFailure("storage value nested too deeply", "key: " + key);
  }
}

}  // namespace tz
