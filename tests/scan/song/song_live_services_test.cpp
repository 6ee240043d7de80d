/*
 * Tests the live adapters behind song search. One wraps the audio engine and delivers mono tap
 * buffers. One sets the category and activation of the shared audio session. One exposes a
 * PermissionCenter as music authorization. Each test drives a fake input, the shared session or a
 * per-process permission file, then restores or removes what it touched.
 */
#include "scan/song/song_live_services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dispatch/main_queue.h"
#include "media/fake_audio_input.h"

namespace tz {
namespace {

TEST(MediaSongSearchAudioEngineTest, TheTapGetsTheChannelsMixedToMonoAndANewTapReplacesTheOld) {
  auto input = std::make_shared<FakeAudioInput>(AudioFormat{8000, 2});
  MediaSongSearchAudioEngine engine(std::make_shared<AudioEngine>(input));
  std::vector<SongAudioBuffer> first, second;
  std::vector<double> times;
  // A second tap on bus 0 replaces this one, so this callback must never run.
  engine.installTap(0, 2, [&](const SongAudioBuffer& buffer, double) { first.push_back(buffer); });
  engine.installTap(0, 2, [&](const SongAudioBuffer& buffer, double time) {
    second.push_back(buffer);
    times.push_back(time);
  });
  engine.start();
  // Frames (left, right): (1, 0), (0.5, 0.5), (-1, 1), (0.25, 0.75).
  ASSERT_TRUE(input->push({1, 0, 0.5f, 0.5f, -1, 1, 0.25f, 0.75f}));
  engine.stop();
  EXPECT_TRUE(first.empty()) << "the first tap was replaced";
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].samples, (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(second[1].samples, (std::vector<float>{0, 0.5f}));
  EXPECT_EQ(second[0].sampleRate, 8000);
  EXPECT_EQ(times, (std::vector<double>{0, 2}));

  engine.removeTap(0);
  // Removing a tap that is already gone leaves the bus unchanged.
  engine.removeTap(0);  // harmless
  EXPECT_FALSE(engine.engine().inputNode().hasTap(0));
}

TEST(MediaSongSearchAudioSessionTest, PlaysAndRecordsMixingWithOthersAndTellsThemWhenItEnds) {
  AudioSession& shared = AudioSession::sharedInstance();
  shared.resetForTesting();
  MediaSongSearchAudioSession session;
  session.setPlayAndRecordCategory();
  session.setActive(true);
  EXPECT_EQ(shared.category(), AudioSessionCategory::playAndRecord);
  // The options are compared as a raw bit mask.
  EXPECT_EQ(shared.categoryOptions(), 9u);
  EXPECT_TRUE(shared.isActive());
  session.setActive(false);
  EXPECT_FALSE(shared.isActive());
  // Deactivating passes notifyOthersOnDeactivation so that other audio is told the session ended.
  EXPECT_EQ(shared.lastSetActiveOptions(),
            AudioSessionSetActiveOptions::notifyOthersOnDeactivation);
  shared.resetForTesting();
}

TEST(PermissionCenterMusicAuthorizationTest, StatusesMapAndTheAnswerArrivesOnTheMainQueue) {
  MainQueueTestScope queue;
  // The process id keeps parallel test runs from sharing a file. Removing it first means no
  // earlier answer is recorded.
  const auto file = std::filesystem::temp_directory_path() /
                    ("music-permission-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  auto center =
      std::make_shared<PermissionCenter>(file, std::make_shared<FixedPermissionPrompter>(false));
  const MusicAuthorization authorization = permissionCenterMusicAuthorization(center);
  EXPECT_EQ(authorization.status(), MusicAuthorizationStatus::notDetermined);
  std::optional<MusicAuthorizationStatus> answer;
  // The prompter refuses, and the answer is delivered only by a later main-queue turn.
  authorization.request([&](MusicAuthorizationStatus status) { answer = status; });
  EXPECT_FALSE(answer) << "not inside the request";
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(answer, MusicAuthorizationStatus::denied);
  // limited maps to authorized, since the music side has no partial status.
  const std::pair<PermissionStatus, MusicAuthorizationStatus> cases[] = {
      {PermissionStatus::restricted, MusicAuthorizationStatus::restricted},
      {PermissionStatus::authorized, MusicAuthorizationStatus::authorized},
      {PermissionStatus::limited, MusicAuthorizationStatus::authorized}};
  for (const auto& [status, expected] : cases) {
    center->setStatus(PermissionKind::musicLibrary, status);
    EXPECT_EQ(authorization.status(), expected);
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace tz
