/*
 * Declares the app's developer tweaks, each a function-local constant, and the default store that
 * lists them, disabled, in storage that lasts for the process.
 */
#include "app/tweaks/tweaks.h"

namespace tz {

Tweaks& Tweaks::shared() {
  // Never deleted, so the reference outlives static destruction.
  static Tweaks& tweaks = *new Tweaks();
  return tweaks;
}

const BoolTweak& Tweaks::devSettings() {
  static const BoolTweak tweak{"General", "General", "dev settings", false};
  return tweak;
}

const BoolTweak& Tweaks::songSearchStub() {
  static const BoolTweak tweak{"General", "General", "song search stub", false};
  return tweak;
}

const BoolTweak& Tweaks::traceAnalytics() {
  static const BoolTweak tweak{"General", "General", "trace analytics", false};
  return tweak;
}

const BoolTweak& Tweaks::testing() {
  static const BoolTweak tweak{"General", "Ads", "testing", false};
  return tweak;
}

const BoolTweak& Tweaks::verbose() {
  static const BoolTweak tweak{"General", "Ads", "verbose", false};
  return tweak;
}

const BoolTweak& Tweaks::skipInterstitial() {
  static const BoolTweak tweak{"General", "Ads", "skip interstitial", false};
  return tweak;
}

const BoolTweak& Tweaks::skipRewarded() {
  static const BoolTweak tweak{"General", "Ads", "skip rewarded", false};
  return tweak;
}

const BoolTweak& Tweaks::askToRate() {
  // The only tweak that defaults to on: while the store is disabled, value() answers true for it.
  static const BoolTweak tweak{"General", "General", "ask to rate", true};
  return tweak;
}

// Starts disabled, so every read answers the defaults until the store is enabled, for example from
// the editor.
TweakStore& Tweaks::defaultStore() {
  static TweakStore& store =
      *new TweakStore("Tweaks",
                      {devSettings(), songSearchStub(), traceAnalytics(), testing(), verbose(),
                       skipInterstitial(), skipRewarded(), askToRate()},
                      /*enabled=*/false);
  return store;
}

}  // namespace tz
