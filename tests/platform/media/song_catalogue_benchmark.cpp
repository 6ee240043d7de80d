// A catalogue of 10,000 songs of three and a half minutes (about 208 M
// landmarks, 1.7 GB) written as `tezmo catalogue add` writes it, then
// searched the way the app searches it: the first search of a fresh
// catalogue (reading the index included), later lookups, and the peak
// resident memory while searching. Baselines from the same run: a later
// search (the first should cost no more), and the former lookup, which
// sorted every vote of the query at once, over the same index.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/catalogue.h"
#include "media/catalogue_index_file.h"
#include "media/song_fingerprint.h"
#include "song_test_audio.h"

namespace tz {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSongs = 10000;
constexpr double kSongSeconds = 210;
// Real generated songs; the others get landmarks drawn from theirs.
constexpr std::uint32_t kRealSongs = 20;
constexpr std::uint32_t kQuerySong = 7;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A line of /proc/self/status, in kB.
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Starts a new peak of resident memory (VmHWM) from the current one.
bool resetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The former lookup: every vote (song, offset) of the query in one list,
// sorted, and the longest run taken. Only the best count is needed here.
std::size_t formerLookup(const SongIndex& index, const SongLandmarks& query,
                         std::size_t* voteCount = nullptr) {
  std::vector<std::uint64_t> votes;
  for (const SongLandmark& landmark : query) {
    const auto bucket = index.bucket(songIndexBucket(landmark.hash));
    const std::uint32_t low = landmark.hash & 0xffu;
    const auto first = std::partition_point(
        bucket.begin(), bucket.end(), [low](const SongIndexEntry& e) { return e.lowHash() < low; });
    for (auto it = first; it != bucket.end() && it->lowHash() == low; ++it) {
      const std::int64_t offset = static_cast<std::int64_t>(it->time()) - landmark.time;
      votes.push_back((static_cast<std::uint64_t>(it->song) << 32) |
                      static_cast<std::uint64_t>(offset + (std::int64_t{1} << 31)));
    }
  }
  if (voteCount) *voteCount = votes.size();
  std::sort(votes.begin(), votes.end());
  std::size_t best = 0;
  for (std::size_t i = 0; i < votes.size();) {
    std::size_t j = i;
    while (j < votes.size() && votes[j] == votes[i]) ++j;
    best = std::max(best, j - i);
    i = j;
  }
  return best;
}

struct BuiltCatalogue {
  std::filesystem::path folder;
  std::vector<float> queryAudio;
  std::size_t landmarks = 0;
  std::uintmax_t fileBytes = 0;
  double buildSeconds = 0;
};

// Writes the catalogue bucket by bucket, so building it needs little memory.
BuiltCatalogue buildCatalogue() {
  BuiltCatalogue built;
  const auto start = Clock::now();
  built.folder = std::filesystem::temp_directory_path() /
                 ("tezmo-song-benchmark-" + std::to_string(::getpid()));
  std::filesystem::create_directories(built.folder);

  SongIndex real;
  SongLandmarks pool;
  for (std::uint32_t i = 0; i < kRealSongs; ++i) {
    const std::vector<float> audio = testing::makeSong(5000 + i, kSongSeconds, 8000);
    SongLandmarks landmarks = fingerprintSamples(audio.data(), audio.size());
    real.add(i, landmarks);
    pool.insert(pool.end(), landmarks.begin(), landmarks.end());
    if (i == kQuerySong) {
      const std::vector<float> excerpt(audio.begin() + 8000 * 100, audio.begin() + 8000 * 104);
      built.queryAudio =
          testing::mixAtSnr(excerpt, testing::makeBabble(3, excerpt.size(), 8000), 10);
    }
  }
  real.seal();
  const std::size_t perSong = pool.size() / kRealSongs;
  std::sort(pool.begin(), pool.end(),
            [](const SongLandmark& a, const SongLandmark& b) { return a.hash < b.hash; });
  // Where each bucket's hashes sit in the pool.
  std::vector<std::size_t> poolStart(kSongIndexBuckets + 1, 0);
  for (const SongLandmark& landmark : pool) ++poolStart[songIndexBucket(landmark.hash) + 1];
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) poolStart[b + 1] += poolStart[b];

  std::vector<CatalogueEntry> entries(kSongs);
  for (std::uint32_t i = 0; i < kSongs; ++i) {
    entries[i].id = std::to_string(i + 1);
    entries[i].title = "Song " + std::to_string(i + 1);
    entries[i].artist = "Benchmark";
    entries[i].filePath = "/music/" + std::to_string(i + 1) + ".flac";
    entries[i].durationSeconds = kSongSeconds;
  }
  const double synthetic = static_cast<double>(perSong) * (kSongs - kRealSongs);
  const auto frames = static_cast<std::uint64_t>(kSongSeconds * kSongFramesPerSecond);
  const CatalogueBucketSource buckets = [&](std::uint32_t b, std::vector<SongIndexEntry>& out) {
    testing::SongRandom random(b + 1);
    const std::size_t inPool = poolStart[b + 1] - poolStart[b];
    const double expected =
        synthetic * static_cast<double>(inPool) / static_cast<double>(pool.size());
    const auto count = static_cast<std::size_t>(expected + random.uniform(0, 1));
    for (std::size_t n = 0; n < count; ++n) {
      const SongLandmark& drawn = pool[poolStart[b] + random.next() % inPool];
      const auto song =
          static_cast<std::uint32_t>(kRealSongs + random.next() % (kSongs - kRealSongs));
      out.push_back(
          songIndexEntry(song, {drawn.hash, static_cast<std::uint32_t>(random.next() % frames)}));
    }
    const auto fresh = real.bucket(b);
    out.insert(out.end(), fresh.begin(), fresh.end());
    std::sort(out.begin(), out.end(), SongIndexEntryOrder{});
    built.landmarks += out.size();
  };
  SongCatalogue catalogue(built.folder);
  writeCatalogueIndex(catalogue.indexPath(), entries, kSongs + 1, buckets);
  built.fileBytes = std::filesystem::file_size(catalogue.indexPath());
  built.buildSeconds = secondsSince(start);
  return built;
}

void BM_SearchTenThousandSongsOfThreeAndAHalfMinutes(benchmark::State& state) {
  const BuiltCatalogue built = buildCatalogue();
  const SongLandmarks query = testing::queryLandmarks(built.queryAudio);
  const long residentBefore = statusKilobytes("VmRSS");
  const bool peakReset = resetPeakMemory();

  double firstSearch = 0;
  double opening = 0;
  double laterSearch = 0;
  double lookup = 0;
  double formerLookupTime = 0;
  std::size_t lookups = 0;
  bool foundRight = true;
  std::size_t formerBest = 0;
  std::size_t aligned = 0;
  long peak = 0;
  long mappedAfter = 0;
  long anonymousAfter = 0;
  std::size_t votes = 0;
  for (auto _ : state) {
    // The first search of a fresh catalogue, reading its index included.
    SongCatalogue catalogue(built.folder);
    auto start = Clock::now();
    const auto opened = catalogue.snapshot();
    opening = secondsSince(start);
    auto match = opened->index().match(query);
    firstSearch = secondsSince(start);
    foundRight = foundRight && match && match->song == kQuerySong;
    start = Clock::now();
    match = catalogue.snapshot()->index().match(query);
    laterSearch = secondsSince(start);
    foundRight = foundRight && match && match->song == kQuerySong;
    const auto snapshot = catalogue.snapshot();
    for (int i = 0; i < 20; ++i) {
      start = Clock::now();
      benchmark::DoNotOptimize(match = snapshot->index().match(query));
      lookup += secondsSince(start);
      ++lookups;
    }
    aligned = match ? match->aligned : 0;
    // The peak before the former lookup, whose list of votes is larger.
    peak = statusKilobytes("VmHWM");
    mappedAfter = statusKilobytes("RssFile");
    anonymousAfter = statusKilobytes("RssAnon");
    for (int i = 0; i < 20; ++i) {
      start = Clock::now();
      benchmark::DoNotOptimize(formerBest = formerLookup(snapshot->index(), query, &votes));
      formerLookupTime += secondsSince(start);
    }
  }
  std::error_code error;
  std::filesystem::remove_all(built.folder, error);

  const double meanLookup = lookup / static_cast<double>(lookups);
  const double meanFormer = formerLookupTime / static_cast<double>(lookups);
  state.counters["index_entries_M"] = static_cast<double>(built.landmarks) / 1e6;
  state.counters["index_file_MB"] = static_cast<double>(built.fileBytes) / 1e6;
  state.counters["build_s"] = built.buildSeconds;
  state.counters["first_search_ms"] = firstSearch * 1e3;
  state.counters["of_which_reading_ms"] = opening * 1e3;
  state.counters["later_search_ms"] = laterSearch * 1e3;
  state.counters["first_over_later"] = firstSearch / laterSearch;
  state.counters["lookup_ms"] = meanLookup * 1e3;
  state.counters["former_lookup_ms"] = meanFormer * 1e3;
  state.counters["lookup_over_former"] = meanLookup / meanFormer;
  state.counters["found_right"] = foundRight ? 1 : 0;
  state.counters["query_landmarks"] = static_cast<double>(query.size());
  state.counters["votes_M"] = static_cast<double>(votes) / 1e6;
  state.counters["aligned"] = static_cast<double>(aligned);
  state.counters["former_aligned"] = static_cast<double>(formerBest);
  state.counters["rss_before_MB"] = static_cast<double>(residentBefore) / 1024;
  // With the peak reset, the peak while searching and what searching added
  // to the memory held before; otherwise the peak since the start.
  state.counters[peakReset ? "search_peak_rss_MB" : "process_peak_rss_MB"] =
      static_cast<double>(peak) / 1024;
  state.counters["rss_file_after_MB"] = static_cast<double>(mappedAfter) / 1024;
  state.counters["rss_anon_after_MB"] = static_cast<double>(anonymousAfter) / 1024;
  if (peakReset)
    state.counters["search_rss_growth_MB"] = static_cast<double>(peak - residentBefore) / 1024;
}
BENCHMARK(BM_SearchTenThousandSongsOfThreeAndAHalfMinutes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tz
