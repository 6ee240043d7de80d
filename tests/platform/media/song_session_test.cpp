/*
 * Runs SongSession end to end. A Recorder delegate logs found ids, callback threads, not-founds
 * and failure texts. feed() cuts audio into 2048-sample buffers stamped by sample position, then
 * waits once for the session to go idle. Catalogues are built once per process in function-local
 * statics: one of generated songs at 11025 Hz, and one of two melodies and two full songs
 * fingerprinted at 8000 Hz. The tests cover noisy and layered recognition, index rules on real
 * landmarks, the session's thread and windowing, and how a failing catalogue, a rateless buffer
 * and a dropped delegate are handled.
 */
#include "media/song_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

#include "media/catalogue_snapshot.h"
#include "media/song_fingerprint.h"
#include "song_recognition_trial.h"
#include "song_test_audio.h"

namespace tz {
namespace {

using testing::GeneratedCatalogue;

// Every callback takes the lock because reports arrive on the session's thread while the test
// reads the fields.
class Recorder : public SongSessionDelegate {
 public:
  void didFind(SongRecognitionSession&, const SongMatch& match) override {
    std::lock_guard lock(mutex);
    // at(0) throws if a match comes without media items, which fails the test.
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
  // Built on first use and shared by every test that asks for it, so the 20 songs are generated
  // and fingerprinted once per run.
  static const GeneratedCatalogue catalogue = testing::makeGeneratedCatalogue(20, 11025);
  return catalogue;
}

void feed(SongSession& session, const std::vector<float>& audio, double rate,
          double startTime = 0) {
  // Timestamps are startTime plus the sample index, so a large startTime makes a jump in the
  // stream.
  for (std::size_t at = 0; at < audio.size(); at += 2048) {
    SongAudioBuffer buffer;
    buffer.sampleRate = rate;
    buffer.samples.assign(
        audio.begin() + static_cast<std::ptrdiff_t>(at),
        audio.begin() + static_cast<std::ptrdiff_t>(std::min(audio.size(), at + 2048)));
    session.matchStreamingBuffer(buffer, startTime + static_cast<double>(at));
  }
  // There is one wait after all buffers, unlike the trial's stream(), so every report from the
  // whole feed is in before the test checks.
  session.waitUntilIdle();
}

TEST(SongRecognitionTest, NoisyExcerptsOfFourSecondsFindTheirSongAndNoiseFindsNothing) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  // 20 excerpts of 4 s at 10 dB SNR. One miss is allowed, but a wrong name is not.
  const testing::RecognitionTrial trial = testing::runRecognitionTrial(catalogue, 20, 10, 4);
  EXPECT_GE(trial.foundRight, 19u) << "wrong " << trial.foundWrong << ", missed " << trial.missed;
  EXPECT_EQ(trial.foundWrong, 0u);
  // Silence, white noise and babble, 12 seconds each.
  EXPECT_EQ(testing::falseMatches(catalogue, 0, 12), 0u);
}

// Two sparse melodies and two full songs, 40 s each at 8 kHz.
struct LayeredCatalogue {
  std::vector<std::vector<float>> songs;
  std::shared_ptr<const CatalogueSnapshot> snapshot;
};

const LayeredCatalogue& layeredCatalogue() {
  static const LayeredCatalogue catalogue = [] {
    LayeredCatalogue made;
    std::vector<CatalogueEntry> entries;
    // Seeds 300 and 301 give the melodies with ids 0 and 1; seeds 302 and 303 give the full songs
    // with ids 2 and 3.
    for (std::uint64_t i = 0; i < 4; ++i) {
      made.songs.push_back(i < 2 ? testing::makeMelody(300 + i, 40, 8000)
                                 : testing::makeSong(300 + i, 40, 8000));
      CatalogueEntry entry;
      entry.id = std::to_string(i);
      // Fingerprinted straight at 8000 Hz, with no resampling.
      entry.landmarks = fingerprintSamples(made.songs.back().data(), made.songs.back().size());
      entries.push_back(std::move(entry));
    }
    made.snapshot = std::make_shared<const CatalogueSnapshot>(std::move(entries), "/nonexistent");
    return made;
  }();
  return catalogue;
}

// Eight seconds of song `front` from 5 s, with song `back` from 12 s mixed in
// `decibels` under it (by their levels over those seconds).
std::vector<float> layered(const LayeredCatalogue& catalogue, std::size_t front, std::size_t back,
                           double decibels) {
  // Eight seconds starting `from` seconds into the song, which fits inside the 40 s songs for both
  // the 5 s and 12 s starts.
  const auto take = [&](std::size_t song, double from) {
    const auto first = catalogue.songs[song].begin() + static_cast<std::ptrdiff_t>(from * 8000);
    return std::vector<float>(first, first + 8 * 8000);
  };
  std::vector<float> mix = take(front, 5);
  const std::vector<float> under = take(back, 12);
  // Scales the back song to the front's RMS, then `decibels` below it. 10 dB gives about 0.32 of
  // the front's RMS, 0 gives the same RMS, and 200 gives a factor of 1e-10, in effect leaving the
  // front alone.
  const double gain = testing::rootMeanSquare(mix) / testing::rootMeanSquare(under) *
                      std::pow(10.0, -decibels / 20);
  for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += static_cast<float>(gain * under[i]);
  return mix;
}

TEST(SongRecognitionTest, TheSongInFrontIsReportedNotTheOneInTheBackground) {
  // A full song 10 dB under a sparse melody leaves more landmarks in the
  // audio than the melody does; the melody is what is being asked about.
  const LayeredCatalogue& catalogue = layeredCatalogue();
  // Each melody is placed over each full song.
  const std::pair<std::size_t, std::size_t> pairs[] = {{0, 2}, {1, 3}, {0, 3}, {1, 2}};
  for (const auto& [front, back] : pairs) {
    SCOPED_TRACE(std::to_string(front) + " over " + std::to_string(back));
    SongSession session([snapshot = catalogue.snapshot] { return snapshot; });
    auto recorder = std::make_shared<Recorder>();
    session.setDelegate(recorder);
    feed(session, layered(catalogue, front, back, 10), 8000);
    ASSERT_FALSE(recorder->found.empty());
    // Every report, not just the first, must name the front song.
    for (const std::string& id : recorder->found) EXPECT_EQ(id, std::to_string(front));
  }
}

TEST(SongRecognitionTest, TwoSongsAsLoudAsEachOtherMatchNothing) {
  // Two full songs at the same level: each is found alone, the mix is not
  // given to either.
  const LayeredCatalogue& catalogue = layeredCatalogue();
  const SongIndex& index = catalogue.snapshot->index();
  const auto landmarks = [](const std::vector<float>& audio) {
    return fingerprintSamples(audio.data(), audio.size());
  };
  // At 200 dB under, song 2 is all but alone, and it must be found.
  const std::vector<float> alone = layered(catalogue, 2, 3, 200);
  ASSERT_TRUE(index.match(landmarks(alone)));
  EXPECT_EQ(index.match(landmarks(alone))->song, 2u);
  // At equal levels the runner-up keeps more than a third of the leader's aligned landmarks, and
  // match() must name neither song.
  const auto mixed = index.bestCandidate(landmarks(layered(catalogue, 2, 3, 0)));
  ASSERT_TRUE(mixed);
  EXPECT_GT(mixed->runnerUp, mixed->aligned / 3) << "both songs line up";
  EXPECT_FALSE(index.match(landmarks(layered(catalogue, 2, 3, 0))));
}

// A generated song that is not in the catalogue, under white noise 5 dB
// below it, whose last second resembles a catalogue song: eleven seconds of
// it align 46 landmarks with that song, all from three quarter-second spans.
// The former bar (no share of the query's spans) named the catalogue song;
// now nothing is named, and excerpts of the catalogue's songs under noise
// 10 dB below them are still found.
TEST(SongRecognitionTest, AResemblanceOfAMomentIsNotNamedButNoisyExcerptsAre) {
  std::vector<std::vector<float>> songs;
  std::vector<CatalogueEntry> entries;
  for (std::uint64_t i = 0; i < 4; ++i) {
    // Song 0 is 60 s from seed 7042; songs 1 to 3 are 40 s from seeds 7001 to 7003.
    songs.push_back(testing::makeSong(i == 0 ? 7042 : 7000 + i, i == 0 ? 60 : 40, 8000));
    CatalogueEntry entry;
    entry.id = std::to_string(i);
    entry.landmarks = fingerprintSamples(songs.back().data(), songs.back().size());
    entries.push_back(std::move(entry));
  }
  const CatalogueSnapshot catalogue(std::move(entries), "/nonexistent");
  const SongIndex& index = catalogue.index();

  // A 12 s song outside the catalogue under white noise 5 dB below it; only its first 11 seconds
  // are queried.
  const std::vector<float> other = testing::mixAtSnr(testing::makeSong(7900006, 12, 8000),
                                                     testing::makeWhiteNoise(77006, 12 * 8000), 5);
  const SongLandmarks lookalike =
      testing::queryLandmarks(std::vector<float>(other.begin(), other.begin() + 11 * 8000));
  SongMatchRules former;
  former.minimumSpreadShare = 0;
  const auto formerMatch = index.match(lookalike, former);
  ASSERT_TRUE(formerMatch) << "the former bar names it";
  EXPECT_EQ(formerMatch->song, 0u);
  // The former bar names song 0 even though its aligned spread is under an eighth of the query's
  // spans, and the default rules must refuse it.
  EXPECT_LT(formerMatch->spread, formerMatch->querySpans / 8);
  EXPECT_FALSE(index.match(lookalike));

  for (std::uint32_t song = 0; song < songs.size(); ++song) {
    SCOPED_TRACE(song);
    // Four seconds starting 10 s into each catalogue song, under white noise 10 dB below, with a
    // noise seed per song.
    const auto first = songs[song].begin() + 10 * 8000;
    const std::vector<float> excerpt(first, first + 4 * 8000);
    const auto found = index.match(testing::queryLandmarks(
        testing::mixAtSnr(excerpt, testing::makeWhiteNoise(56 + song, excerpt.size()), 10)));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->song, song);
  }
}

TEST(SongSessionTest, AMatchIsReportedOnTheSessionsThreadAndAgainAfterMoreAudio) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; });
  auto recorder = std::make_shared<Recorder>();
  session.setDelegate(recorder);
  const std::vector<float>& song = catalogue.songs[4];
  // Twelve seconds of song 4 at 11025 Hz. At least two reports show that the session keeps
  // matching as audio arrives.
  feed(session,
       std::vector<float>(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(11025 * 12)),
       11025);
  ASSERT_GE(recorder->found.size(), 2u);
  for (const std::string& id : recorder->found) EXPECT_EQ(id, "4");
  // The first report must come on a thread other than the test's.
  EXPECT_NE(recorder->threads[0], std::this_thread::get_id());
  EXPECT_EQ(recorder->notFound, 0);
}

TEST(SongSessionTest, AFullWindowOfSilenceIsReportedAsNotFound) {
  const GeneratedCatalogue& catalogue = smallCatalogue();
  SongSessionRules rules;
  // With 4 s windows, 9 s of silence fills two windows, and the test expects exactly two not-found
  // reports.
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
  // The first feed stamps song 1 from 0. The second stamps song 2 from 1e6, far past where song 1
  // ended at sample 22050.
  feed(session, std::vector<float>(catalogue.songs[1].begin(), catalogue.songs[1].begin() + two),
       11025, 0);
  feed(session,
       std::vector<float>(catalogue.songs[2].begin(), catalogue.songs[2].begin() + 3 * two), 11025,
       1e6);
  ASSERT_FALSE(recorder->found.empty());
  // Only the last report is checked, and it must name song 2.
  EXPECT_EQ(recorder->found.back(), "2");
}

TEST(SongSessionTest, ACatalogueThatCannotLoadIsReportedOnce) {
  // Every load throws. The feed sends 20 buffers (5 s at 8000 Hz), yet exactly one failure must
  // arrive, carrying the described text.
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
  // A sample rate of 0 must be refused with exactly one failure.
  session.matchStreamingBuffer(SongAudioBuffer{{0.1f, 0.2f}, 0}, 0);
  session.waitUntilIdle();
  EXPECT_EQ(recorder->failures.size(), 1u);
  // Once the test drops its reference to the delegate, the next 4 s must still feed through and
  // finish.
  recorder.reset();
  feed(session,
       std::vector<float>(catalogue.songs[3].begin(), catalogue.songs[3].begin() + 11025 * 4),
       11025);
}

}  // namespace
}  // namespace tz
