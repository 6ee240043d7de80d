/*
 * Keeps one entry per key type in a vector searched linearly; put overwrites a key's value, merge
 * combines them.
 */
#include "swiftui/preference.h"

namespace tz::ui {

const PreferenceValues::Entry* PreferenceValues::find(std::type_index key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

PreferenceValues::Entry* PreferenceValues::find(std::type_index key) {
  for (Entry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void PreferenceValues::put(const Entry& entry) {
  if (Entry* existing = find(entry.key)) {
    existing->value = entry.value;
  } else {
    entries_.push_back(entry);
  }
}

void PreferenceValues::merge(const PreferenceValues& later) {
  for (const Entry& entry : later.entries_) {
    if (Entry* existing = find(entry.key)) {
      // The earlier value is the one reduced into, with this object's stored reduce function; keys
      // new in later are appended after the existing entries.
      existing->reduce(existing->value, entry.value);
    } else {
      entries_.push_back(entry);
    }
  }
}

}  // namespace tz::ui
