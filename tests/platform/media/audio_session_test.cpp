/*
 * Tests the process-wide AudioSession returned by sharedInstance. Because every test gets the same
 * object, the fixture resets it before and after each test, so no state carries over. The tests
 * check that the latest category call wins along with its options and active state, and that an
 * injected failure throws and changes nothing.
 */
#include "media/audio_session.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

class AudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { session.resetForTesting(); }
  void TearDown() override { session.resetForTesting(); }
  AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, KeepsWhatTheAppAskedFor) {
  session.setCategory(AudioSessionCategory::record, AudioSessionMode::defaultMode, 0);
  session.setCategory(
      AudioSessionCategory::playAndRecord,
      AudioSessionCategoryOptions::mixWithOthers | AudioSessionCategoryOptions::defaultToSpeaker);
  session.setActive(true, AudioSessionSetActiveOptions::notifyOthersOnDeactivation);
  EXPECT_EQ(session.category(), AudioSessionCategory::playAndRecord);
  // The bitwise or of mixWithOthers and defaultToSpeaker from the second call; nothing is kept
  // from the first call's options.
  EXPECT_EQ(session.categoryOptions(), 9u);
  EXPECT_EQ(session.mode(), AudioSessionMode::defaultMode);
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(session.lastSetActiveOptions(), 1u);
}

TEST_F(AudioSessionTest, AFailureIsThrownAndChangesNothing) {
  // Every call throws until failNextCalls(std::nullopt) clears the error; the category and active
  // state stay at their reset values.
  session.failNextCalls(Error::described("tz.test", 7, "busy"));
  EXPECT_THROW(session.setCategory(AudioSessionCategory::record, 0), Error);
  EXPECT_THROW(session.setActive(true), Error);
  EXPECT_EQ(session.category(), AudioSessionCategory::soloAmbient);
  EXPECT_FALSE(session.isActive());
  session.failNextCalls(std::nullopt);
  EXPECT_NO_THROW(session.setActive(true));
  EXPECT_TRUE(session.isActive());
}

}  // namespace
}  // namespace tz
