#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "combine/cancellable.h"
#include "combine/published.h"
#include "foundation/user_defaults.h"
#include "utils/core/json_coding.h"
#include "utils/core/raw_representable.h"
#include "utils/core/withable.h"

namespace tz {

// A storage for one property type T: value(key) gives what is stored when it
// can be read as T; setValue stores a value, and an empty optional removes
// the key.
template <typename S, typename T>
concept PublishedStorage = requires(const S& storage, const std::string& key, const T& value) {
  { storage.value(key) } -> std::same_as<std::optional<T>>;
  storage.setValue(value, key);
};

namespace detail {
template <typename T>
struct OptionalElement {
  using type = T;
};
template <typename T>
struct OptionalElement<std::optional<T>> {
  using type = T;
};

template <typename T>
concept StorableScalar = std::same_as<T, std::string> || std::same_as<T, bool> ||
    std::same_as<T, double> || std::same_as<T, float> ||
    (std::integral<T> && !std::same_as<T, bool> &&
     (std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)));

// A value read as an element, as T (an optional T holds it).
template <typename T, typename Element>
std::optional<T> storedValue(std::optional<Element> element) {
  if (!element) return std::nullopt;
  return T(std::move(*element));
}

// Writes a value's element with `write`; an empty optional removes the key.
template <typename T, typename Write>
void storeOrRemove(UserDefaults& defaults, const T& value, const std::string& key, Write write) {
  if constexpr (AnyOptional<T>) {
    if (!value) {
      defaults.remove(key);
      return;
    }
    write(*value);
  } else {
    write(value);
  }
}
}  // namespace detail

// Values user defaults hold directly: text, Booleans, integers, floating
// numbers, and optionals of them.
template <typename T>
concept UserDefaultsStorable = detail::StorableScalar<typename detail::OptionalElement<T>::type>;

// Values held as the user defaults' own kinds.
template <UserDefaultsStorable T>
struct StandardUserDefaultsStorage {
  using Element = typename detail::OptionalElement<T>::type;

  std::shared_ptr<UserDefaults> defaults;

  std::optional<T> value(const std::string& key) const { return detail::storedValue<T>(read(key)); }

  void setValue(const T& value, const std::string& key) const {
    detail::storeOrRemove(*defaults, value, key,
                          [&](const Element& element) { write(element, key); });
  }

 private:
  std::optional<Element> read(const std::string& key) const {
    if constexpr (std::same_as<Element, std::string>) {
      return defaults->string(key);
    } else if constexpr (std::same_as<Element, bool>) {
      return defaults->boolean(key);
    } else if constexpr (std::floating_point<Element>) {
      auto number = defaults->doubleValue(key);
      if (!number) return std::nullopt;
      return static_cast<Element>(*number);
    } else {
      auto number = defaults->integer(key);
      if (!number) return std::nullopt;
      if constexpr (std::is_signed_v<Element>) {
        if (*number < std::numeric_limits<Element>::min()) return std::nullopt;
      } else {
        if (*number < 0) return std::nullopt;
      }
      if (*number > static_cast<std::int64_t>(std::numeric_limits<Element>::max())) {
        return std::nullopt;
      }
      return static_cast<Element>(*number);
    }
  }

  void write(const Element& element, const std::string& key) const {
    if constexpr (std::floating_point<Element>) {
      defaults->set(key, PropertyListValue(static_cast<double>(element)));
    } else {
      defaults->set(key, PropertyListValue(element));
    }
  }
};

// Values stored by a raw value (text or integer): toRaw gives the raw value
// of a case, fromRaw the case of a raw value or nothing. A raw value that
// names no case reads as absent.
template <typename T, UserDefaultsStorable Raw = std::string>
struct RawUserDefaultsStorage {
  using Element = typename detail::OptionalElement<T>::type;

  std::shared_ptr<UserDefaults> defaults;
  std::function<Raw(const Element&)> toRaw;
  std::function<std::optional<Element>(const Raw&)> fromRaw;

  std::optional<T> value(const std::string& key) const {
    auto raw = StandardUserDefaultsStorage<Raw>{defaults}.value(key);
    if (!raw) return std::nullopt;
    return detail::storedValue<T>(fromRaw(*raw));
  }

  void setValue(const T& value, const std::string& key) const {
    detail::storeOrRemove(*defaults, value, key, [&](const Element& element) {
      StandardUserDefaultsStorage<Raw>{defaults}.setValue(toRaw(element), key);
    });
  }
};

// A raw-value storage whose raw value comes from the type's rawValue()
// function (found by argument-dependent lookup), read back with `fromRaw`.
template <typename T, typename FromRaw>
auto rawUserDefaultsStorage(std::shared_ptr<UserDefaults> defaults, FromRaw fromRaw) {
  using Element = typename detail::OptionalElement<T>::type;
  return RawUserDefaultsStorage<T, std::string>{
      std::move(defaults), [](const Element& element) { return std::string(rawValue(element)); },
      [fromRaw](const std::string& raw) -> std::optional<Element> { return fromRaw(raw); }};
}

// Values stored as JSON data. A value that cannot be encoded is not written
// (the earlier data stays); data that cannot be decoded reads as absent.
template <typename T>
struct DataUserDefaultsStorage {
  std::shared_ptr<UserDefaults> defaults;

  std::optional<T> value(const std::string& key) const {
    auto data = defaults->data(key);
    if (!data) return std::nullopt;
    return decodeJSONOrNil<T>(*data);
  }

  void setValue(const T& value, const std::string& key) const {
    detail::storeOrRemove(*defaults, value, key, [&](const auto&) {
      if (auto data = encodeJSONOrNil(value)) {
        defaults->set(key, PropertyListValue(std::move(*data)));
      }
    });
  }
};

// The process-wide table of the subscriptions that write published values
// back, one per key. Safe to use from any thread.
class PublishedStorageCancellables {
 public:
  static PublishedStorageCancellables& shared();

  // Keeps `subscription` for `key`; one kept before for the key is released
  // (cancelled), so only the latest binding of a key writes back.
  void put(const std::string& key, AnyCancellable subscription);
  bool contains(const std::string& key) const;
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, AnyCancellable> subscriptions_;
};

// A published value bound to `key` of `storage`: it starts with the stored
// value, or `defaultValue` when nothing readable is stored, and every value
// it takes (the first one at once) is written under the key. `owner`, when
// given, announces each change through its objectWillChange().
template <typename T, PublishedStorage<T> S>
Published<T> publishedWithStorage(T defaultValue, const std::string& key, S storage,
                                  const ObservableObject* owner = nullptr) {
  std::optional<T> stored = storage.value(key);
  Published<T> published(owner, stored ? std::move(*stored) : std::move(defaultValue));
  AnyCancellable subscription = published.publisher().sink(
      [storage = std::move(storage), key](const T& value) { storage.setValue(value, key); });
  PublishedStorageCancellables::shared().put(key, std::move(subscription));
  return published;
}

// The storage is chosen by the type: the user defaults' own kinds for text,
// Booleans, numbers and their optionals, the raw text for raw-representable
// types (a theme is stored as "dark") and their optionals, JSON data for
// every other codable type.
template <typename T>
Published<T> publishedWithStorage(T defaultValue, const std::string& key,
                                  std::shared_ptr<UserDefaults> defaults,
                                  const ObservableObject* owner = nullptr) {
  using Element = typename detail::OptionalElement<T>::type;
  if constexpr (UserDefaultsStorable<T>) {
    return publishedWithStorage(std::move(defaultValue), key,
                                StandardUserDefaultsStorage<T>{std::move(defaults)}, owner);
  } else if constexpr (RawRepresentable<Element>) {
    return publishedWithStorage(
        std::move(defaultValue), key,
        rawUserDefaultsStorage<T>(std::move(defaults), &RawValueReader<Element>::fromRawValue),
        owner);
  } else {
    return publishedWithStorage(std::move(defaultValue), key,
                                DataUserDefaultsStorage<T>{std::move(defaults)}, owner);
  }
}

}  // namespace tz
