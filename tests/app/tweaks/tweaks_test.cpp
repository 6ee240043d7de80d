/*
 * Checks the default store's name, its disabled state and its exact list of tweaks in order. It
 * also checks that the default store and the shared Tweaks are single instances and that a
 * TweakStore answers defaults until it is enabled. A tweak is told apart by its collection, group
 * and name together.
 */
#include "app/tweaks/tweaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz {
namespace {

TEST(TweaksTest, DefaultStoreHoldsEveryTweakInOrderAndIsDisabled) {
  const TweakStore& store = Tweaks::defaultStore();
  EXPECT_EQ(store.name(), "Tweaks");
  EXPECT_FALSE(store.isEnabled());
  const std::vector<BoolTweak> expected = {
      {"General", "General", "dev settings", false},
      {"General", "General", "song search stub", false},
      {"General", "General", "trace analytics", false},
      {"General", "Ads", "testing", false},
      {"General", "Ads", "verbose", false},
      {"General", "Ads", "skip interstitial", false},
      {"General", "Ads", "skip rewarded", false},
      {"General", "General", "ask to rate", true},
  };
  // The list keeps declaration order rather than grouping. "ask to rate" comes last although it
  // shares the first three tweaks' group, and it is the only tweak on by default.
  EXPECT_EQ(store.tweaks(), expected);
  EXPECT_EQ(&Tweaks::defaultStore(), &store);
  EXPECT_EQ(&Tweaks::shared(), &Tweaks::shared());
  EXPECT_TRUE(Tweaks::shared().subscriptions.empty());
}

TEST(TweaksTest, EveryTweakAnswersItsDefault) {
  const Tweaks& tweaks = Tweaks::shared();
  EXPECT_TRUE(tweaks.value(Tweaks::askToRate()));
  EXPECT_FALSE(tweaks.value(Tweaks::devSettings()));
  for (const BoolTweak& tweak : Tweaks::defaultStore().tweaks()) {
    // Every value must equal its default, which holds because the default store is disabled.
    EXPECT_EQ(tweaks.value(tweak), tweak.defaultValue) << tweak.name;
  }
}

// A disabled store ignores values set in it; enabling it makes them count.
TEST(TweakStoreTest, DisabledStoreAnswersDefaultsWhateverIsSet) {
  const BoolTweak flag{"C", "G", "flag", false};
  const BoolTweak onByDefault{"C", "G", "on", true};
  TweakStore store("Local", {flag, onByDefault}, false);
  store.setValue(flag, true);
  // Both values are set against their defaults, so a disabled store that read its stored values
  // would fail both checks.
  store.setValue(onByDefault, false);
  EXPECT_FALSE(store.value(flag));
  EXPECT_TRUE(store.value(onByDefault));

  store.setEnabled(true);
  EXPECT_TRUE(store.value(flag));
  EXPECT_FALSE(store.value(onByDefault));
  // Same name in another group is another tweak.
  EXPECT_FALSE(store.value(BoolTweak{"C", "Other", "flag", false}));
}

}  // namespace
}  // namespace tz
