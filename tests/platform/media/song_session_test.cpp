#include "media/song_session.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "song_recognition_trial.h"
#include "song_test_audio.h"

namespace tz {
namespace {

using testing::GeneratedCatalogue;

class Recorder : public SongSessionDelegate {
 public:
  void didFind(SongRecognitionSession&, const SongMatch& match) override {
    std::lock_guard lock(mutex);
    found.push_back(match.mediaItems.at(0).catalogueId.value_or(""));
    threads.push_back(std::this_thread::get_id());
  }
  void didNotFind(SongRecognitionSession&) override {
    std::lock_guard lock(mutex);
    ++notFound;
  }
  void didFail(SongRecognitionSession&, const Error& error) override {
    std::lock_guard lock(mutex);
    failures.push_back(error.localizedDescription());
  }
  std::mutex mutex;
  std::vector<std::string> found;
  std::vector<std::thread::id> threads;
  int notFound = 0;
  std::vector<std::string> failures;
};

const GeneratedCatalogue& smallCatalogue() {
  static const GeneratedCatalogue catalogue = testing::makeGeneratedCatalogue(20, 11025);
  return catalogue;
}

void feed(SongSession& session, const std::vector<float>& audio, double rate,
          double startTime = 0) {
  for (std::size_t at = 0; at < audio.size(); at += 2048) {
    SongAudioBuffer buffer;
    buffer.sampleRate = rate;
    buffer.samples.assign(
        audio.begin() + static_cast<std::ptrdiff_t>(at),
        audio.begin() + static_cast<std::ptrdiff_t>(std::min(audio.size(), at + 2048)));
    session.matchStreamingBuffer(buffer, startTime + static_cast<double>(at));
  }
  session.waitUntilIdle();
}

TEST(SongRecognitionTest, NoisyExcerptsOfFourSecondsFindTheirSongAndNoiseFindsNothing) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  const testing::RecognitionTrial trial = testing::runRecognitionTrial(catalogue, 20, 10, 4);
  EXPECT_GE(trial.foundRight, 19u) << "wrong " << trial.foundWrong << ", missed " << trial.missed;
  EXPECT_EQ(trial.foundWrong, 0u);
  // Silence, white noise and babble, 12 seconds each.
  EXPECT_EQ(testing::falseMatches(catalogue, 0, 12), 0u);
}

TEST(SongSessionTest, AMatchIsReportedOnTheSessionsThreadAndAgainAfterMoreAudio) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; });
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  const std::vector<float>& song = catalogue.songs[4];
  feed(session,
       std::vector<float>(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(11025 * 12)),
       11025);
  ASSERT_GE(recorder->found.size(), 2u);
  for (const std::string& id : recorder->found) EXPECT_EQ(id, "4");
  EXPECT_NE(recorder->threads[0], std::this_thread::get_id());
  EXPECT_EQ(recorder->notFound, 0);
}

TEST(SongSessionTest, AFullWindowOfSilenceIsReportedAsNotFound) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSessionRules rules;
  rules.windowSeconds = 4;
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; }, rules);
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  feed(session, std::vector<float>(8000 * 9, 0.0f), 8000);
  EXPECT_TRUE(recorder->found.empty());
  EXPECT_EQ(recorder->notFound, 2);
}

TEST(SongSessionTest, AJumpInTheStreamStartsANewWindow) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; });
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  // Two seconds of one song, then the stream jumps to another song: the
  // window must not mix them into a match of either at a wrong offset.
  const auto two = static_cast<std::ptrdiff_t>(11025 * 2);
  feed(session, std::vector<float>(catalogue.songs[1].begin(), catalogue.songs[1].begin() + two),
       11025, 0);
  feed(session,
       std::vector<float>(catalogue.songs[2].begin(), catalogue.songs[2].begin() + 3 * two), 11025,
       1e6);
  ASSERT_FALSE(recorder->found.empty());
  EXPECT_EQ(recorder->found.back(), "2");
}

TEST(SongSessionTest, ACatalogueThatCannotLoadIsReportedOnce) {
  SongSession session([]() -> std::shared_ptr<const CatalogueSnapshot> {
    throw Error::described("tz.Catalogue", 3, "written by a newer version");
  });
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  feed(session, testing::makeSong(5, 5, 8000), 8000);
  EXPECT_EQ(recorder->failures, (std::vector<std::string>{"written by a newer version"}));
  EXPECT_TRUE(recorder->found.empty());
}

TEST(SongSessionTest, BuffersWithoutARateAreRefusedAndAGoneDelegateIsHarmless) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; });
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  session.matchStreamingBuffer(SongAudioBuffer{{0.1f, 0.2f}, 0}, 0);
  session.waitUntilIdle();
  EXPECT_EQ(recorder->failures.size(), 1u);
  recorder.reset();
  feed(session,
       std::vector<float>(catalogue.songs[3].begin(), catalogue.songs[3].begin() + 11025 * 4),
       11025);
}

}  // namespace
}  // namespace tz
