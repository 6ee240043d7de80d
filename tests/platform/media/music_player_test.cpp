/*
 * Tests MusicPlayer over FakePlaybackBackend, which records its calls and reports status or
 * failure when told to, and over the Qt backend. Backend reports reach the player only through the
 * main queue, so the tests run runUntilIdle or drainMainQueueUntil before checking. The play
 * completion fires once, with or without an error, when the backend reports playing or fails. A
 * refused play leaves lastError equal to the completion's error and the status stopped.
 */
#include "media/music_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dispatch/main_queue.h"
#include "media/main_queue_waiting.h"
#include "media/media_error.h"
#include "temporary_folder.h"
#include "wav_writer.h"

namespace tz {
namespace {

struct PlayOutcome {
  // Tells a completion that has not run apart from one that ran with no error.
  bool called = false;
  std::optional<Error> error;
};

MusicPlayer::Completion recordInto(PlayOutcome& outcome) {
  // Captures outcome by reference, so it must outlive the player's call of the completion.
  return [&outcome](const std::optional<Error>& error) {
    outcome.called = true;
    outcome.error = error;
  };
}

// A 440 Hz sine of amplitude 8000, 22050 Hz mono; 0.1 s gives 2205 samples.
std::string toneWav(double seconds) {
  const std::uint32_t rate = 22050;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
  }
  return testing::wavBytes(samples, rate, 1);
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  // Declared before folder_, so it is built first and destroyed last.
  MainQueueTestScope scope_;
  testing::TemporaryFolder folder_;
};

TEST_F(MusicPlayerTest, PlayReportsOncePlayingAndPauseFollowsTheBackend) {
  auto backend = std::make_shared<FakePlaybackBackend>();
  MusicPlayer player(backend);
  player.setQueue({"1", "Song", "Artist", folder_.write("song.wav", toneWav(0.1))});
  std::vector<MusicPlaybackStatus> seen;
  // The subscription lives for the whole test; seen is expected to start with stopped, before any
  // report.
  auto subscription = player.state().playbackStatus.publisher().sink(
      [&](MusicPlaybackStatus s) { seen.push_back(s); });
  PlayOutcome outcome;
  player.play(recordInto(outcome));
  MainQueue::shared().runUntilIdle();
  EXPECT_FALSE(outcome.called) << "waits for the back-end to play";
  backend->report(MusicPlaybackStatus::playing);
  // A report changes nothing until the main queue runs.
  EXPECT_EQ(player.playbackStatus(), MusicPlaybackStatus::stopped) << "changes land on main";
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.error);
  player.pause();
  backend->report(MusicPlaybackStatus::paused);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<MusicPlaybackStatus>{MusicPlaybackStatus::stopped,
                                                    MusicPlaybackStatus::playing,
                                                    MusicPlaybackStatus::paused}));
  PlayOutcome resumed;
  player.play(recordInto(resumed));
  // The first play sends stop, load and play. Pause sends pause, and the second play sends only
  // play, with no reload.
  EXPECT_EQ(backend->calls(),
            (std::vector<std::string>{"stop", "load song.wav", "play", "pause", "play"}));
}

TEST_F(MusicPlayerTest, RefusalsAndFailuresComeBackAsErrors) {
  struct Case {
    std::string name;
    bool queue;
    bool fileExists;
    bool backendFails;
    MediaError::Code code;
  };
  // No queue gives playbackFailed, a queued file that is absent gives unreadableFile, and a
  // backend failure after play gives playbackFailed.
  const std::vector<Case> cases = {
      {"nothing queued", false, false, false, MediaError::playbackFailed},
      {"missing file", true, false, false, MediaError::unreadableFile},
      {"back-end failure", true, true, true, MediaError::playbackFailed},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto backend = std::make_shared<FakePlaybackBackend>();
    MusicPlayer player(backend);
    const auto file = folder_ / "song.wav";
    // Clears the file left by an earlier case; on an absent path remove returns false and does not
    // throw.
    std::filesystem::remove(file);
    if (testCase.fileExists) folder_.write("song.wav", toneWav(0.1));
    if (testCase.queue) player.setQueue({"1", "Song", "Artist", file});
    PlayOutcome outcome;
    player.play(recordInto(outcome));
    if (testCase.backendFails) {
      // The failure is raised after play and before the main queue runs, so the completion sees
      // it.
      backend->fail(MediaError::make(MediaError::playbackFailed, "Could not decode."));
    }
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(outcome.called);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), testCase.code);
    EXPECT_EQ(player.lastError(), outcome.error);
    EXPECT_EQ(player.playbackStatus(), MusicPlaybackStatus::stopped);
  }
}

// The real player. Without a sound card (this machine) Qt would play into
// nothing and report playing; the player refuses instead.
TEST_F(MusicPlayerTest, QtPlayerPlaysAGeneratedWavAndPausesOnlyWithASoundOutput) {
  MusicPlayer player(makeQtPlaybackBackend());
  // Five seconds, so the tone is still playing when the status is checked and when pause is sent.
  player.setQueue({"1", "Tone", "Test", folder_.write("tone.wav", toneWav(5))});
  PlayOutcome outcome;
  player.play(recordInto(outcome));
  ASSERT_TRUE(testing::drainMainQueueUntil([&] { return outcome.called; }));
  // Without a sound output, play must refuse with noDevice rather than report playing.
  if (!hasSoundOutput()) {
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), MediaError::noDevice);
    EXPECT_EQ(outcome.error->localizedDescription(), "No sound output device was found.");
    EXPECT_EQ(player.playbackStatus(), MusicPlaybackStatus::stopped);
    return;
  }
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  EXPECT_EQ(player.playbackStatus(), MusicPlaybackStatus::playing);
  player.pause();
  EXPECT_TRUE(testing::drainMainQueueUntil(
      [&] { return player.playbackStatus() == MusicPlaybackStatus::paused; }));
}

TEST_F(MusicPlayerTest, QtPlayerGivesAnErrorForFilesItCannotPlay) {
  for (const std::string name : {"missing.wav", "text.wav"}) {
    SCOPED_TRACE(name);
    // Only text.wav is written; missing.wav never exists.
    if (name == "text.wav") folder_.write(name, "this is not audio, just text in a file");
    MusicPlayer player(makeQtPlaybackBackend());
    player.setQueue({"1", "Broken", "Test", folder_ / name});
    PlayOutcome outcome;
    player.play(recordInto(outcome));
    ASSERT_TRUE(testing::drainMainQueueUntil([&] { return outcome.called; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(player.playbackStatus(), MusicPlaybackStatus::playing);
  }
}

}  // namespace
}  // namespace tz
