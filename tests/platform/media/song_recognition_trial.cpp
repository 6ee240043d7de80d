/*
 * Builds a catalogue of generated songs and measures recognition through a real SongSession.
 * makeGeneratedCatalogue keeps each song's audio at the chosen rate and stores landmarks computed
 * after resampling it to kSongFingerprintRate, so queries are cut from the same audio the session
 * receives. stream() feeds one query into a fresh session buffer by buffer and stops at the first
 * find. runRecognitionTrial, falseMatches and namedUnrelatedSongs build noisy or unrelated queries
 * from fixed seeds and count what stream() reports.
 */
#include "song_recognition_trial.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "media/song_fingerprint.h"
#include "media/song_resampler.h"
#include "media/song_session.h"
#include "song_test_audio.h"

namespace tz::testing {

namespace {

constexpr std::size_t kBufferFrames = 2048;

// Keeps only the first id found. The lock is needed because didFind runs on the session's thread
// while result() is read on the caller's.
class RecordingDelegate : public SongSessionDelegate {
 public:
  void didFind(SongRecognitionSession&, const SongMatch& match) override {
    std::lock_guard lock(mutex);
    // A match with no media items is ignored rather than recorded as an empty id.
    if (!found && !match.mediaItems.empty())
      found = match.mediaItems.front().catalogueId.value_or("");
  }
  std::optional<std::string> result() {
    std::lock_guard lock(mutex);
    return found;
  }
  std::mutex mutex;
  std::optional<std::string> found;
};

// Streams `audio` into a new session; the id found and the seconds it took.
std::pair<std::optional<std::string>, double> stream(const GeneratedCatalogue& catalogue,
                                                     const std::vector<float>& audio,
                                                     const SongSessionRules& rules) {
  // The provider hands back the same shared snapshot for every load.
  SongSession session([snapshot = catalogue.snapshot] { return snapshot; }, rules);
  auto delegate = std::make_shared<RecordingDelegate>();
  session.setDelegate(delegate);
  for (std::size_t at = 0; at < audio.size(); at += kBufferFrames) {
    SongAudioBuffer buffer;
    buffer.sampleRate = catalogue.sampleRate;
    buffer.samples.assign(
        audio.begin() + static_cast<std::ptrdiff_t>(at),
        audio.begin() + static_cast<std::ptrdiff_t>(std::min(audio.size(), at + kBufferFrames)));
    // The buffer's first sample index serves as its timestamp.
    session.matchStreamingBuffer(buffer, static_cast<double>(at));
    // Waiting after each buffer ties a find to the audio fed so far. For example, a find after the
    // third buffer at 11025 Hz gives (4096 + 2048) / 11025 ≈ 0.56 s.
    session.waitUntilIdle();
    if (auto found = delegate->result()) {
      return {found, static_cast<double>(at + buffer.samples.size()) / catalogue.sampleRate};
    }
  }
  // Zero seconds when nothing was found in all of the audio.
  return {std::nullopt, 0};
}

}  // namespace

GeneratedCatalogue makeGeneratedCatalogue(std::size_t songCount, double sampleRate,
                                          std::uint64_t firstSeed) {
  GeneratedCatalogue catalogue;
  catalogue.sampleRate = sampleRate;
  std::vector<CatalogueEntry> entries;
  // The default first seed of 1000 seeds the lengths with 4242; other first seeds shift it by the
  // same amount.
  SongRandom lengths(4242 + firstSeed - 1000);
  for (std::size_t i = 0; i < songCount; ++i) {
    const double seconds = lengths.uniform(30, 60);
    catalogue.songs.push_back(makeSong(firstSeed + i, seconds, sampleRate));
    SongResampler resampler(sampleRate, kSongFingerprintRate);
    std::vector<float> resampled;
    resampler.process(catalogue.songs.back().data(), catalogue.songs.back().size(), resampled);
    resampler.finish(resampled);
    CatalogueEntry entry;
    // Ids are the song's index as text, which runRecognitionTrial compares with the song it
    // picked.
    entry.id = std::to_string(i);
    entry.title = "Song " + std::to_string(i);
    entry.durationSeconds = seconds;
    entry.landmarks = fingerprintSamples(resampled.data(), resampled.size());
    entries.push_back(std::move(entry));
  }
  catalogue.snapshot =
      std::make_shared<const CatalogueSnapshot>(std::move(entries), "/nonexistent");
  return catalogue;
}

RecognitionTrial runRecognitionTrial(const GeneratedCatalogue& catalogue, std::size_t queries,
                                     double snrDb, double maxSeconds,
                                     const SongSessionRules& rules) {
  RecognitionTrial trial;
  // With a fixed seed, every call on the same catalogue picks the same songs, offsets, gains and
  // change points.
  SongRandom random(77);
  const auto length = static_cast<std::size_t>(maxSeconds * catalogue.sampleRate);
  double totalSeconds = 0;
  for (std::size_t q = 0; q < queries; ++q) {
    const auto song =
        static_cast<std::size_t>(random.integer(0, static_cast<int>(catalogue.songs.size()) - 1));
    const std::vector<float>& audio = catalogue.songs[song];
    // The start is uniform over positions that leave a full excerpt of `length` samples.
    const auto start =
        static_cast<std::size_t>(random.uniform(0, static_cast<double>(audio.size() - length)));
    std::vector<float> excerpt(audio.begin() + static_cast<std::ptrdiff_t>(start),
                               audio.begin() + static_cast<std::ptrdiff_t>(start + length));
    // A level change partway through: one gain, then another 6 dB away.
    const double gain = std::pow(10.0, random.uniform(-12, 6) / 20);
    // The step is ±6 dB, a factor of about 0.5 or 2. A gain of −12 dB (0.25) followed by a +6 dB
    // step leaves the second part at about 0.5.
    const double step = std::pow(10.0, (random.uniform(0, 1) < 0.5 ? -6 : 6) / 20.0);
    // The change falls between 30% and 70% of the way through the excerpt.
    const auto change =
        static_cast<std::size_t>(random.uniform(0.3, 0.7) * static_cast<double>(length));
    for (std::size_t i = 0; i < excerpt.size(); ++i) {
      excerpt[i] *= static_cast<float>(i < change ? gain : gain * step);
    }
    // Even queries get white noise and odd ones babble, each seeded by the query number.
    const std::vector<float> noise = q % 2 == 0 ? makeWhiteNoise(500 + q, length)
                                                : makeBabble(500 + q, length, catalogue.sampleRate);
    const auto [found, seconds] = stream(catalogue, mixAtSnr(excerpt, noise, snrDb), rules);
    ++trial.queries;
    if (!found) {
      ++trial.missed;
    } else if (*found == std::to_string(song)) {
      // Only right finds add to the timing figures.
      ++trial.foundRight;
      totalSeconds += seconds;
      trial.longestSecondsToMatch = std::max(trial.longestSecondsToMatch, seconds);
    } else {
      ++trial.foundWrong;
    }
  }
  // The mean covers right finds only, and it stays 0 if there are none.
  if (trial.foundRight > 0)
    trial.meanSecondsToMatch = totalSeconds / static_cast<double>(trial.foundRight);
  return trial;
}

std::size_t falseMatches(const GeneratedCatalogue& catalogue, std::size_t unrelatedSongs,
                         double seconds, const SongSessionRules& rules) {
  const auto count = static_cast<std::size_t>(seconds * catalogue.sampleRate);
  std::vector<std::vector<float>> signals;
  // Silence, white noise and babble always come first with fixed seeds, so a call with no
  // unrelated songs counts exactly these three.
  signals.emplace_back(count, 0.0f);
  signals.push_back(makeWhiteNoise(9001, count));
  signals.push_back(makeBabble(9002, count, catalogue.sampleRate));
  // Unrelated songs take seeds from 900000 upward, one per song.
  for (std::size_t i = 0; i < unrelatedSongs; ++i)
    signals.push_back(makeSong(900000 + i, seconds, catalogue.sampleRate));
  std::size_t matches = 0;
  for (const auto& signal : signals) {
    if (stream(catalogue, signal, rules).first) ++matches;
  }
  return matches;
}

std::size_t namedUnrelatedSongs(const GeneratedCatalogue& catalogue, std::size_t count,
                                double seconds, double snrDb, std::uint64_t firstSeed,
                                const SongSessionRules& rules) {
  const auto length = static_cast<std::size_t>(seconds * catalogue.sampleRate);
  std::size_t named = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Noise seeds sit 500 above the song seeds. Even songs get white noise and odd ones babble.
    const std::vector<float> song = makeSong(firstSeed + i, seconds, catalogue.sampleRate);
    const std::vector<float> noise =
        i % 2 == 0 ? makeWhiteNoise(firstSeed + 500 + i, length)
                   : makeBabble(firstSeed + 500 + i, length, catalogue.sampleRate);
    if (stream(catalogue, mixAtSnr(song, noise, snrDb), rules).first) ++named;
  }
  return named;
}

}  // namespace tz::testing
