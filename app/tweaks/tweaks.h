#pragma once

#include <any>
#include <vector>

#include "app/tweaks/tweak_store.h"

namespace tz {

// The app's developer switches and the store that answers them. The store is
// created disabled, so every tweak reads as its default.
class Tweaks {
 public:
  // The one instance, created on first use.
  static Tweaks& shared();
  // The store named "Tweaks" holding every tweak below, in this order.
  static TweakStore& defaultStore();

  // Shows the developer rows of the settings screen.
  static const BoolTweak& devSettings();
  // Song search shows a sample match instead of listening.
  static const BoolTweak& songSearchStub();
  static const BoolTweak& traceAnalytics();
  static const BoolTweak& testing();
  static const BoolTweak& verbose();
  static const BoolTweak& skipInterstitial();
  static const BoolTweak& skipRewarded();
  // The review prompt may be asked.
  static const BoolTweak& askToRate();

  // The current value of `tweak`, read from defaultStore().
  bool value(const BoolTweak& tweak) const { return defaultStore().value(tweak); }

  std::vector<std::any> subscriptions;

 private:
  Tweaks() = default;
};

}  // namespace tz
