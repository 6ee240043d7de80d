#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <typeindex>
#include <vector>

namespace tz::ui {

// A preference key: a value that views report upwards to their ancestors.
//   struct K { using Value = ...; static Value defaultValue();
//              static void reduce(Value& value, const std::function<Value()>& next); };
// Values of one key from several views are combined with reduce() in drawing
// order, back to front: a background's values come before its content's,
// the content's before an overlay's, and a stack's children in order. A view
// with no value for the key contributes nothing (reduce is not called for it).
template <typename K>
concept PreferenceKey = requires(typename K::Value& value,
                                 const std::function<typename K::Value()>& next) {
  { K::defaultValue() } -> std::convertible_to<typename K::Value>;
  K::reduce(value, next);
}
&&std::equality_comparable<typename K::Value>;

// The values reported by a subtree, one per key.
class PreferenceValues {
 public:
  template <PreferenceKey K>
  void set(typename K::Value value) {
    Entry* entry = find(std::type_index(typeid(K)));
    if (entry) {
      entry->value = std::move(value);
    } else {
      entries_.push_back(Entry{std::type_index(typeid(K)), std::any(std::move(value)),
                               &reduceErased<K>, &equalErased<K>});
    }
  }

  template <PreferenceKey K>
  const typename K::Value* get() const {
    const Entry* entry = find(std::type_index(typeid(K)));
    return entry ? std::any_cast<typename K::Value>(&entry->value) : nullptr;
  }

  // Combines `later` into these values, key by key; `later` comes after.
  void merge(const PreferenceValues& later);

  bool empty() const { return entries_.empty(); }

  // Type-erased access for the view graph.
  struct Entry {
    std::type_index key;
    std::any value;
    void (*reduce)(std::any& value, const std::any& next);
    bool (*equal)(const std::any& a, const std::any& b);
  };
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(std::type_index key) const;
  Entry* find(std::type_index key);
  void put(const Entry& entry);

 private:
  template <PreferenceKey K>
  static void reduceErased(std::any& value, const std::any& next) {
    auto& stored = std::any_cast<typename K::Value&>(value);
    const auto& nextValue = std::any_cast<const typename K::Value&>(next);
    K::reduce(stored, [&nextValue] { return nextValue; });
  }
  template <PreferenceKey K>
  static bool equalErased(const std::any& a, const std::any& b) {
    return std::any_cast<const typename K::Value&>(a) == std::any_cast<const typename K::Value&>(b);
  }

  std::vector<Entry> entries_;
};

}  // namespace tz::ui
