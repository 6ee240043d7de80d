// From a catalogue of generated songs to the song playing: a noisy excerpt
// comes in through the microphone's file source, song search finds it, the
// match screen shows it and its play button plays it through the app's player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "media/audio_session.h"
#include "media/catalogue_command.h"
#include "media/main_queue_waiting.h"
#include "scan/song_view/scan_song_search_view.h"
#include "song_audio_files.h"
#include "song_match_fixture.h"
#include "song_test_audio.h"

namespace tz::testing {
namespace {

constexpr int kRate = 44100;

class SongRecognitionEndToEndTest : public SongMatchScreenTest {
 protected:
  ~SongRecognitionEndToEndTest() override {
    unsetenv("TEZMO_MICROPHONE_SOURCE");
    AudioSession::sharedInstance().resetForTesting();
  }
};

TEST_F(SongRecognitionEndToEndTest, ANoisyExcerptThroughTheMicrophoneEndsWithTheSongPlaying) {
  // The catalogue: six generated songs added with the catalogue command, the
  // fourth with a cover and a link.
  std::vector<std::string> args = {"add"};
  std::vector<std::vector<float>> songs;
  const char* titles[] = {"Amber Road",     "Low Tide",  "Paper Moon",
                          "Harbour Lights", "Night Bus", "Tin Roof"};
  for (int i = 0; i < 6; ++i) {
    songs.push_back(makeSong(100 + i, 30 + 4 * i, kRate));
    const auto file = folder / (std::string("song-") + std::to_string(i) + ".flac");
    writeAudioFile(file, songs.back(), kRate, AudioFileKind::flac, titles[i], "The Generators");
    if (i == 3) {
      const Data cover = makeCoverPNG(300);
      addFlacCoverAndURL(file, std::string(cover.begin(), cover.end()),
                         "https://example.com/harbour-lights");
    }
    args.push_back(file.string());
  }
  auto catalogue = std::make_shared<SongCatalogue>(folder / "catalogue");
  std::ostringstream out, err;
  ASSERT_EQ(runCatalogueCommand(args, out, err, *catalogue), 0) << err.str();

  // Eight seconds of the fourth song from 11 s in, quieter, under white noise
  // at 10 dB SNR, as the microphone's file source.
  std::vector<float> excerpt(songs[3].begin() + 11 * kRate, songs[3].begin() + 19 * kRate);
  for (float& sample : excerpt) sample *= 0.6f;
  excerpt = mixAtSnr(excerpt, makeWhiteNoise(7, excerpt.size()), 10);
  const auto micFile = folder / "room.wav";
  writeAudioFile(micFile, excerpt, kRate, AudioFileKind::wav);
  setenv("TEZMO_MICROPHONE_SOURCE", micFile.c_str(), 1);

  // Song search as the app builds it, without analytics and haptics.
  SongSearchServices searchServices = liveSongSearchServices(catalogue);
  searchServices.analytics = analytics;
  searchServices.haptics = nullptr;
  searchServices.stubEnabled = [] { return false; };
  auto search = SongSearchViewModel::make(searchServices);

  ScanSongSearchServices searchEnvironment;
  searchEnvironment.requestMicrophoneAccess = [](std::function<void(bool)> completion) {
    completion(true);
  };
  host(ui::View(ScanSongSearchView(search, searchEnvironment)));

  // What the scan scene does: stop on the first match and present the song.
  std::optional<SongMediaItem> found;
  std::shared_ptr<UIHostingController> matchScreen;
  SongMatchServices matchServices = liveSongMatchServices(catalogue);
  MusicPlayer realPlayer(makeQtPlaybackBackend());
  matchServices.player = std::make_shared<MediaSongMatchPlayer>(realPlayer);
  matchServices.authorization = permissionCenterMusicAuthorization(center);
  matchServices.analytics = analytics;
  std::vector<std::shared_ptr<UIAlertController>> alerts;
  matchServices.presentAlert = [&alerts](std::shared_ptr<UIAlertController> alert) {
    alerts.push_back(std::move(alert));
  };
  auto events = search->events().sink([&](const SongSearchEvent& event) {
    if (event.kind != SongSearchEvent::Kind::matched || found) return;
    found = event.item;
    search->stop();
    matchScreen = std::make_shared<UIHostingController>(ui::View(
        ScanSongMatchView([item = *event.item,
                           matchServices] { return SongMatchViewModel::make(item, matchServices); },
                          environment())));
    matchScreen->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
    controller_->present(matchScreen, false);
  });

  search->start();
  ASSERT_TRUE(search->isListening.value());
  ASSERT_TRUE(drainMainQueueUntil([&] { return found.has_value(); }))
      << "no match from the microphone";
  EXPECT_EQ(found->title, "Harbour Lights");
  EXPECT_EQ(found->artist, "The Generators");
  EXPECT_FALSE(search->isListening.value()) << "listening stops on the match";
  EXPECT_FALSE(AudioSession::sharedInstance().isActive());

  ASSERT_NE(matchScreen, nullptr);
  WorkerPool::shared().waitUntilIdle();
  settle();
  ui::ViewGraph& graph = matchScreen->graph();
  const auto texts = ui::visibleTexts(graph);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Harbour Lights"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "The Generators"), texts.end());
  ASSERT_NE(ui::findIdentifier(graph, ScanSongMatchView::kArtworkIdentifier), nullptr)
      << "the cover from the file's tags";
  const Image shot = snapshot("song_end_to_end_match.png");
  EXPECT_GT(shot.bitmap()->color(195 * 2, 120 * 2).red(), 0.5) << "the orange cover";

  const ui::Node* play = ui::findIdentifier(graph, ScanSongMatchView::kPlayIdentifier);
  ASSERT_NE(play, nullptr);
  ui::TouchDriver(graph).tap(*play);
  auto showsIcon = [&](const std::string& name) {
    return ui::findNode(matchScreen->graph(),
                        [&](const ui::Node& n) { return ui::imageNameOf(n) == name; }) != nullptr;
  };
  if (!hasSoundOutput()) {
    // No sound card (as on the build machine): the press says so and the
    // button keeps offering to play.
    ASSERT_TRUE(drainMainQueueUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0]->alertTitle(), "Oops...");
    EXPECT_EQ(alerts[0]->message(),
              "The song could not be played.\nNo sound output device was found.");
    settle();
    EXPECT_NE(realPlayer.playbackStatus(), MusicPlaybackStatus::playing);
    EXPECT_TRUE(showsIcon("play.fill"));
    EXPECT_FALSE(showsIcon("pause.fill"));
    matchScreen.reset();
    controller_->dismiss(false);
    return;
  }
  ASSERT_TRUE(drainMainQueueUntil([&] {
    return realPlayer.playbackStatus() == MusicPlaybackStatus::playing;
  })) << (realPlayer.lastError() ? realPlayer.lastError()->localizedDescription() : "no error");
  ASSERT_TRUE(realPlayer.currentEntry());
  EXPECT_EQ(realPlayer.currentEntry()->file, folder / "song-3.flac");
  settle();
  EXPECT_TRUE(showsIcon("pause.fill"));
  realPlayer.pause();
  drainMainQueueUntil([&] { return realPlayer.playbackStatus() != MusicPlaybackStatus::playing; });
  matchScreen.reset();
  controller_->dismiss(false);
}

}  // namespace
}  // namespace tz::testing
