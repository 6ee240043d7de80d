/*
 * Checks that Haptics turns each HapticEvent into exactly one record in the shared HapticLog, and
 * that it honours the vibration setting, both when it is changed at run time and as stored in
 * UserDefaults. The selection and notification generators kept by Haptics are prepared once at
 * construction and again after each of their plays. Impacts use a generator of the event's own
 * style. Events played while vibration is off are dropped, not queued. HapticEvent equality and
 * hashing must tell every case and payload apart.
 */
#include "app/haptics/haptics.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tz {
namespace {

using Kind = HapticRecord::Kind;
using Style = UIImpactFeedbackGenerator::Style;
using Type = UINotificationFeedbackGenerator::FeedbackType;

class HapticsTest : public ::testing::Test {
 protected:
  // HapticLog::shared() is process-wide, so it is cleared on both sides of each test to keep
  // records from other tests out of the comparisons.
  void SetUp() override { HapticLog::shared().clear(); }
  void TearDown() override { HapticLog::shared().clear(); }

  // Fresh in-memory defaults give each test its own settings; with nothing stored, vibration is
  // on, which the first tests rely on for anything to play.
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  Haptics haptics{settings};
};

TEST_F(HapticsTest, EachEventPlaysItsFeedback) {
  struct Case {
    HapticEvent event;
    HapticRecord played;
  };
  // Each expected record names the kind and, for impacts and notifications, the style or type as a
  // string.
  const Case cases[] = {
      {HapticEvent::selection(), {Kind::selection, "", 1}},
      {HapticEvent::impact(Style::light), {Kind::impact, "light", 1}},
      {HapticEvent::impact(Style::medium), {Kind::impact, "medium", 1}},
      {HapticEvent::impact(Style::heavy), {Kind::impact, "heavy", 1}},
      {HapticEvent::impact(Style::soft), {Kind::impact, "soft", 1}},
      {HapticEvent::impact(Style::rigid), {Kind::impact, "rigid", 1}},
      {HapticEvent::notification(Type::success), {Kind::notification, "success", 1}},
      {HapticEvent::notification(Type::warning), {Kind::notification, "warning", 1}},
      {HapticEvent::notification(Type::error), {Kind::notification, "error", 1}},
  };
  for (const Case& c : cases) {
    // Clearing per case means the vector holds only this case's play, so one record is expected
    // exactly.
    HapticLog::shared().clear();
    haptics.play(c.event);
    // The detail string labels which case failed.
    EXPECT_EQ(HapticLog::shared().records(), std::vector<HapticRecord>{c.played})
        << c.played.detail;
  }
}

TEST_F(HapticsTest, KeptGeneratorsAreReadiedAtConstructionAndAfterEachUse) {
  // Both kept generators are prepared once by the constructor, before anything plays.
  EXPECT_EQ(haptics.selectionGenerator.preparedCount(), 1);
  EXPECT_EQ(haptics.notificationGenerator.preparedCount(), 1);

  haptics.play(HapticEvent::selection());
  haptics.play(HapticEvent::selection());
  haptics.play(HapticEvent::notification(Type::success));
  haptics.play(HapticEvent::impact(Style::heavy));
  // Selection: 1 at construction plus 2 plays gives 3. Notification: 1 plus 1 gives 2. The heavy
  // impact prepares neither kept generator.
  EXPECT_EQ(haptics.selectionGenerator.preparedCount(), 3);
  EXPECT_EQ(haptics.notificationGenerator.preparedCount(), 2);
}

TEST_F(HapticsTest, ImpactsInARowEachUseAGeneratorOfTheirOwnStyle) {
  haptics.play(HapticEvent::impact(Style::light));
  haptics.play(HapticEvent::impact(Style::rigid));
  haptics.play(HapticEvent::impact(Style::light));
  // Light, rigid, light in a row: each record carries its own style, so the last light is not
  // played with the rigid generator left from the call before.
  EXPECT_EQ(HapticLog::shared().records(), (std::vector<HapticRecord>{{Kind::impact, "light", 1},
                                                                      {Kind::impact, "rigid", 1},
                                                                      {Kind::impact, "light", 1}}));
}

TEST_F(HapticsTest, NothingPlaysWhileVibrationIsOffAndNothingIsReplayedLater) {
  // The setting is read at play time through the shared AppSettings, so changing it here affects
  // the Haptics already built.
  settings->vibrationOn = false;
  haptics.play(HapticEvent::selection());
  haptics.play(HapticEvent::impact(Style::medium));
  haptics.play(HapticEvent::notification(Type::error));
  EXPECT_TRUE(HapticLog::shared().records().empty());
  // Dropped plays do not prepare the generators either; the counts stay at their construction
  // value of 1.
  EXPECT_EQ(haptics.selectionGenerator.preparedCount(), 1);
  EXPECT_EQ(haptics.notificationGenerator.preparedCount(), 1);

  settings->vibrationOn = true;
  // Turning vibration back on replays none of the three events dropped above.
  EXPECT_TRUE(HapticLog::shared().records().empty());
  haptics.play(HapticEvent::notification(Type::warning));
  EXPECT_EQ(HapticLog::shared().records(),
            (std::vector<HapticRecord>{{Kind::notification, "warning", 1}}));
}

TEST_F(HapticsTest, TheStoredVibrationSettingIsHonoured) {
  auto defaults = UserDefaults::inMemory();
  // The value is stored before AppSettings is built on these defaults, so Haptics must pick up the
  // stored false rather than the default of on.
  defaults->set("vibration-on", false);
  Haptics silent(std::make_shared<AppSettings>(defaults));
  silent.play(HapticEvent::selection());
  EXPECT_TRUE(HapticLog::shared().records().empty());
}

TEST(HapticEventTest, EqualityAndHashFollowCaseAndPayload) {
  const std::vector<HapticEvent> distinct = {
      HapticEvent::selection(),
      HapticEvent::impact(Style::light),
      HapticEvent::impact(Style::medium),
      HapticEvent::impact(Style::heavy),
      HapticEvent::impact(Style::soft),
      HapticEvent::impact(Style::rigid),
      HapticEvent::notification(Type::success),
      HapticEvent::notification(Type::warning),
      HapticEvent::notification(Type::error),
  };
  // The set holding all nine shows that no two of them compare equal.
  std::unordered_set<HapticEvent> set(distinct.begin(), distinct.end());
  EXPECT_EQ(set.size(), distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    for (std::size_t j = 0; j < distinct.size(); ++j) {
      // The full matrix checks equality both ways: each event equals itself and no other, so a
      // wrong payload comparison is caught as well as a wrong case.
      EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
    }
  }
  // Two separately built equal events must hash alike, or the contains lookup below could miss.
  EXPECT_EQ(std::hash<HapticEvent>{}(HapticEvent::impact(Style::soft)),
            std::hash<HapticEvent>{}(HapticEvent::impact(Style::soft)));
  EXPECT_TRUE(set.contains(HapticEvent::notification(Type::warning)));
}

}  // namespace
}  // namespace tz
