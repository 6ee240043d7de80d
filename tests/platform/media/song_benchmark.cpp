// Song matching speed and size: fingerprinting as a share of one core, index
// size per hour of audio, and lookup time for catalogues of 100, 1,000 and
// 10,000 songs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "media/catalogue_index_file.h"
#include "media/song_fingerprint.h"
#include "media/song_index.h"
#include "media/song_resampler.h"
#include "song_test_audio.h"

namespace tz {
namespace {

using Clock = std::chrono::steady_clock;

SongLandmarks fingerprintAt(const std::vector<float>& audio, double rate) {
  SongResampler resampler(rate, kSongFingerprintRate);
  std::vector<float> resampled;
  resampler.process(audio.data(), audio.size(), resampled);
  resampler.finish(resampled);
  return fingerprintSamples(resampled.data(), resampled.size());
}

// A minute of music at 44.1 kHz: resampling and fingerprinting, against a
// plain level pass over the same samples measured in the same run.
void BM_FingerprintMinuteAt44k(benchmark::State& state) {
  const std::vector<float> minute = testing::makeSong(1, 60, 44100);
  double fingerprinting = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(fingerprintAt(minute, 44100));
    fingerprinting += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const auto start = Clock::now();
  for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(testing::rootMeanSquare(minute));
  const double levelPass = std::chrono::duration<double>(Clock::now() - start).count() / 20;
  const double perMinute = fingerprinting / static_cast<double>(state.iterations());
  state.counters["percent_of_one_core"] = perMinute / 60 * 100;
  state.counters["times_a_level_pass"] = perMinute / levelPass;
}
BENCHMARK(BM_FingerprintMinuteAt44k)->Unit(benchmark::kMillisecond);

// Index size for ten minutes of music.
void BM_IndexSizePerHour(benchmark::State& state) {
  std::vector<CatalogueEntry> entries;
  double seconds = 0;
  for (int i = 0; i < 20; ++i) {
    CatalogueEntry entry;
    entry.id = std::to_string(i);
    entry.landmarks = fingerprintAt(testing::makeSong(100 + i, 30, 8000), 8000);
    entries.push_back(std::move(entry));
    seconds += 30;
  }
  std::size_t fileBytes = 0;
  SongIndex index;
  for (auto _ : state) {
    fileBytes = encodeCatalogueIndex(entries, 21).size();
    benchmark::DoNotOptimize(fileBytes);
  }
  std::size_t landmarks = 0;
  for (const auto& entry : entries) landmarks += entry.landmarks.size();
  for (std::size_t i = 0; i < entries.size(); ++i)
    index.add(static_cast<std::uint32_t>(i), entries[i].landmarks);
  index.seal();
  const double hours = seconds / 3600;
  state.counters["landmarks_per_second"] = static_cast<double>(landmarks) / seconds;
  state.counters["file_MB_per_hour"] = static_cast<double>(fileBytes) / hours / 1e6;
  state.counters["memory_MB_per_hour"] = static_cast<double>(index.memoryBytes()) / hours / 1e6;
}
BENCHMARK(BM_IndexSizePerHour)->Unit(benchmark::kMillisecond)->Iterations(3);

// A catalogue of `songs` songs of 30 s: the first 100 are real generated
// songs; the others carry landmarks as dense as theirs, with hashes drawn
// from the real songs' hashes (so common hashes stay common) at random times.
struct LookupCatalogue {
  SongIndex index;
  std::vector<std::vector<float>> real;
};

const LookupCatalogue& lookupCatalogue(std::size_t songs) {
  static std::map<std::size_t, std::unique_ptr<LookupCatalogue>> made;
  if (auto found = made.find(songs); found != made.end()) return *found->second;
  made.clear();  // one large catalogue in memory at a time
  auto catalogue = std::make_unique<LookupCatalogue>();
  SongLandmarks pool;
  std::size_t realLandmarks = 0;
  for (std::uint32_t i = 0; i < 100; ++i) {
    catalogue->real.push_back(testing::makeSong(1000 + i, 30, 8000));
    SongLandmarks landmarks = fingerprintAt(catalogue->real.back(), 8000);
    realLandmarks += landmarks.size();
    pool.insert(pool.end(), landmarks.begin(), landmarks.end());
    catalogue->index.add(i, landmarks);
  }
  const std::size_t perSong = realLandmarks / 100;
  const auto frames = static_cast<std::uint64_t>(30 * kSongFramesPerSecond);
  testing::SongRandom random(5);
  SongLandmarks synthetic(perSong);
  for (std::size_t song = 100; song < songs; ++song) {
    for (SongLandmark& landmark : synthetic) {
      landmark.hash = pool[random.next() % pool.size()].hash;
      landmark.time = static_cast<std::uint32_t>(random.next() % frames);
    }
    catalogue->index.add(static_cast<std::uint32_t>(song), synthetic);
  }
  catalogue->index.seal();
  return *(made[songs] = std::move(catalogue));
}

void BM_LookupFourSecondsOfNoisyAudio(benchmark::State& state) {
  const auto songs = static_cast<std::size_t>(state.range(0));
  const LookupCatalogue& catalogue = lookupCatalogue(songs);
  const std::vector<float>& song = catalogue.real[17];
  std::vector<float> excerpt(song.begin() + 8000 * 10, song.begin() + 8000 * 14);
  const std::vector<float> noisy =
      testing::mixAtSnr(excerpt, testing::makeBabble(3, excerpt.size(), 8000), 10);
  const SongLandmarks query = testing::queryLandmarks(noisy);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto match = catalogue.index.match(query);
    found += match && match->song == 17;
  }
  state.counters["index_entries_M"] = static_cast<double>(catalogue.index.entryCount()) / 1e6;
  state.counters["found_right"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LookupFourSecondsOfNoisyAudio)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Making the query's landmarks from four seconds (four frame grids).
void BM_QueryFingerprint(benchmark::State& state) {
  const std::vector<float> excerpt = testing::makeSong(2, 4, 8000);
  for (auto _ : state) benchmark::DoNotOptimize(testing::queryLandmarks(excerpt));
}
BENCHMARK(BM_QueryFingerprint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tz
