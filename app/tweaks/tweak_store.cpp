/*
 * Keeps set values in a map keyed by collection, group and name, with every access under one mutex
 * and the enabled flag checked on each read.
 */
#include "app/tweaks/tweak_store.h"

namespace tz {

TweakStore::TweakStore(std::string name, std::vector<BoolTweak> tweaks, bool enabled)
    : name_(std::move(name)), tweaks_(std::move(tweaks)), enabled_(enabled) {}

bool TweakStore::isEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void TweakStore::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool TweakStore::value(const BoolTweak& tweak) const {
  std::lock_guard lock(mutex_);
  if (!enabled_) return tweak.defaultValue;
  // The key ignores defaultValue, so two tweaks that differ only in their default share one stored
  // value.
  auto found = values_.find(keyOf(tweak));
  return found == values_.end() ? tweak.defaultValue : found->second;
}

void TweakStore::setValue(const BoolTweak& tweak, bool value) {
  std::lock_guard lock(mutex_);
  // A tweak need not be among tweaks(); any collection, group and name is keyed and kept.
  values_[keyOf(tweak)] = value;
}

}  // namespace tz
