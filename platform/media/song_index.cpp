#include "media/song_index.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tz {

namespace {

// The span of query time the spread counts in.
constexpr std::uint32_t kSpreadSpanFrames = 8;

// Offsets of one song spanning at most this many frames are counted in a
// table; wider ones are sorted.
constexpr std::size_t kCountedSpan = 1u << 16;

struct OffsetRun {
  std::int32_t offset = 0;
  std::size_t count = 0;
};

// The most frequent offset of a list (the earliest of equal counts).
// `counters` is all zeros and left so.
OffsetRun commonestOffset(std::int32_t* first, std::int32_t* last,
                          std::vector<std::uint32_t>& counters) {
  OffsetRun best;
  if (first == last) return best;
  const auto [low, high] = std::minmax_element(first, last);
  const std::int32_t base = *low;
  if (static_cast<std::size_t>(static_cast<std::int64_t>(*high) - base) < kCountedSpan) {
    if (counters.size() < kCountedSpan) counters.assign(kCountedSpan, 0);
    for (const std::int32_t* at = first; at != last; ++at) {
      const std::uint32_t count = ++counters[static_cast<std::size_t>(*at - base)];
      if (count > best.count || (count == best.count && *at < best.offset)) best = {*at, count};
    }
    for (const std::int32_t* at = first; at != last; ++at)
      counters[static_cast<std::size_t>(*at - base)] = 0;
    return best;
  }
  std::sort(first, last);
  for (const std::int32_t* run = first; run != last;) {
    const std::int32_t* end = run;
    while (end != last && *end == *run) ++end;
    const auto count = static_cast<std::size_t>(end - run);
    if (count > best.count) best = {*run, count};
    run = end;
  }
  return best;
}

}  // namespace

SongIndex SongIndex::over(std::shared_ptr<const void> owner, const std::uint64_t* directory,
                          const SongIndexEntry* entries, std::size_t entryCount,
                          std::uint32_t songCount) {
  SongIndex index;
  index.owner_ = std::move(owner);
  index.directory_ = directory;
  index.entries_ = entries;
  index.entryCount_ = entryCount;
  index.songCount_ = songCount;
  return index;
}

void SongIndex::add(std::uint32_t song, const SongLandmarks& landmarks) {
  if (owner_) throw std::logic_error("SongIndex: songs cannot be added to a stored index");
  if (pending_.empty() && !ownEntries_.empty()) {
    // Adding after sealing: the sealed entries go back to the pending list.
    pending_.reserve(ownEntries_.size() + landmarks.size());
    for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
      for (const SongIndexEntry& entry : bucket(b))
        pending_.push_back({(b << 8) | entry.lowHash(), entry.song, entry.time()});
    }
    std::vector<SongIndexEntry>().swap(ownEntries_);
    std::vector<std::uint64_t>().swap(ownDirectory_);
    entries_ = nullptr;
    directory_ = nullptr;
    entryCount_ = 0;
  }
  // Grows geometrically: an exact reserve per song would copy everything each time.
  if (pending_.capacity() < pending_.size() + landmarks.size()) {
    pending_.reserve(std::max(pending_.size() + landmarks.size(), pending_.capacity() * 2));
  }
  for (const SongLandmark& landmark : landmarks) {
    if (landmark.time <= kSongIndexMaxTime)
      pending_.push_back({landmark.hash, song, landmark.time});
  }
  songCount_ = std::max(songCount_, song + 1);
}

void SongIndex::seal() { sealLocked(); }

void SongIndex::sealLocked() const {
  if (pending_.empty()) return;
  std::vector<std::uint64_t> directory(kSongIndexBuckets + 1, 0);
  for (const Pending& p : pending_) ++directory[songIndexBucket(p.hash) + 1];
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) directory[b + 1] += directory[b];
  std::vector<SongIndexEntry> entries(pending_.size());
  std::vector<std::uint64_t> cursor(directory.begin(), directory.end() - 1);
  for (const Pending& p : pending_) {
    entries[cursor[songIndexBucket(p.hash)]++] = songIndexEntry(p.song, {p.hash, p.time});
  }
  std::vector<Pending>().swap(pending_);
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(directory[b]),
              entries.begin() + static_cast<std::ptrdiff_t>(directory[b + 1]),
              SongIndexEntryOrder{});
  }
  ownDirectory_ = std::move(directory);
  ownEntries_ = std::move(entries);
  directory_ = ownDirectory_.data();
  entries_ = ownEntries_.data();
  entryCount_ = ownEntries_.size();
}

std::size_t SongIndex::entryCount() const {
  sealLocked();
  return entryCount_;
}

std::size_t SongIndex::memoryBytes() const {
  sealLocked();
  if (!directory_) return 0;
  return (kSongIndexBuckets + 1) * sizeof(std::uint64_t) + entryCount_ * sizeof(SongIndexEntry);
}

std::uint32_t SongIndex::songCount() const { return songCount_; }

std::span<const SongIndexEntry> SongIndex::bucket(std::uint32_t bucket) const {
  sealLocked();
  if (!directory_ || bucket >= kSongIndexBuckets) return {};
  return {entries_ + directory_[bucket], entries_ + directory_[bucket + 1]};
}

std::span<const SongIndexEntry> SongIndex::entriesOf(std::uint32_t hash) const {
  const std::span<const SongIndexEntry> all = bucket(songIndexBucket(hash));
  const std::uint32_t low = hash & 0xffu;
  const auto first = std::partition_point(
      all.begin(), all.end(), [low](const SongIndexEntry& e) { return e.lowHash() < low; });
  const auto last = std::partition_point(
      first, all.end(), [low](const SongIndexEntry& e) { return e.lowHash() == low; });
  return {first, last};
}

std::optional<SongIndexMatch> SongIndex::bestCandidate(const SongLandmarks& query) const {
  sealLocked();
  const std::uint32_t songs = songCount_;
  if (entryCount_ == 0 || songs == 0) return std::nullopt;

  // Votes are grouped by song (a counting sort), then each song's offsets
  // are sorted on their own: far less work than sorting every vote together.
  struct Hit {
    std::span<const SongIndexEntry> entries;
    std::int32_t queryTime;
  };
  std::vector<Hit> hits;
  hits.reserve(query.size());
  std::vector<std::uint32_t> perSong(songs, 0);
  for (const SongLandmark& landmark : query) {
    if (landmark.time > kSongIndexMaxTime) continue;
    const std::span<const SongIndexEntry> entries = entriesOf(landmark.hash);
    if (entries.empty()) continue;
    for (const SongIndexEntry& entry : entries) {
      if (entry.song < songs) ++perSong[entry.song];
    }
    hits.push_back({entries, static_cast<std::int32_t>(landmark.time)});
  }
  std::vector<std::size_t> start(songs + 1, 0);
  for (std::uint32_t s = 0; s < songs; ++s) start[s + 1] = start[s] + perSong[s];
  if (start[songs] == 0) return std::nullopt;
  std::vector<std::int32_t> offsets(start[songs]);
  {
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (const Hit& hit : hits) {
      for (const SongIndexEntry& entry : hit.entries) {
        if (entry.song < songs)
          offsets[fill[entry.song]++] = static_cast<std::int32_t>(entry.time()) - hit.queryTime;
      }
    }
  }

  // Songs by their number of votes, most first: once a song has fewer votes
  // than the second best count so far, neither the best nor the runner-up
  // can change.
  std::vector<std::uint32_t> order;
  for (std::uint32_t s = 0; s < songs; ++s) {
    if (perSong[s] > 0) order.push_back(s);
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return perSong[a] != perSong[b] ? perSong[a] > perSong[b] : a < b;
  });
  SongIndexMatch best;
  bool haveBest = false;
  std::vector<std::uint32_t> counters;
  for (std::uint32_t song : order) {
    if (haveBest && perSong[song] < best.runnerUp) break;
    const OffsetRun run =
        commonestOffset(offsets.data() + start[song], offsets.data() + start[song + 1], counters);
    if (!haveBest || run.count > best.aligned || (run.count == best.aligned && song < best.song)) {
      const std::size_t runnerUp = haveBest ? std::max(best.runnerUp, best.aligned) : 0;
      best = SongIndexMatch{song, run.offset, run.count, runnerUp, 0};
      haveBest = true;
    } else {
      best.runnerUp = std::max(best.runnerUp, run.count);
    }
  }
  // The best song's strongest other offset, more than two frames away.
  std::int32_t* first = offsets.data() + start[best.song];
  std::int32_t* last = offsets.data() + start[best.song + 1];
  std::sort(first, last);
  for (const std::int32_t* run = first; run != last;) {
    const std::int32_t* end = run;
    while (end != last && *end == *run) ++end;
    if (std::abs(static_cast<std::int64_t>(*run) - best.offsetFrames) > 2)
      best.otherOffset = std::max(best.otherOffset, static_cast<std::size_t>(end - run));
    run = end;
  }
  return best;
}

std::optional<SongIndexMatch> SongIndex::match(const SongLandmarks& query,
                                               const SongMatchRules& rules) const {
  std::optional<SongIndexMatch> candidate = bestCandidate(query);
  if (!candidate || candidate->aligned < rules.minimumAligned) return std::nullopt;
  if (static_cast<double>(candidate->aligned) <
      rules.minimumLead * static_cast<double>(candidate->runnerUp)) {
    return std::nullopt;
  }
  candidate->spread = spreadOf(query, *candidate);
  if (candidate->spread < rules.minimumSpread) return std::nullopt;
  return candidate;
}

std::size_t SongIndex::spreadOf(const SongLandmarks& query, const SongIndexMatch& match) const {
  std::vector<std::uint32_t> spans;
  for (const SongLandmark& landmark : query) {
    if (landmark.time > kSongIndexMaxTime) continue;
    const std::int64_t time = landmark.time + match.offsetFrames;
    if (time < 0 || time > kSongIndexMaxTime) continue;
    // A hash's entries are sorted by song, then time.
    const std::span<const SongIndexEntry> entries = entriesOf(landmark.hash);
    const SongIndexEntry wanted{match.song, static_cast<std::uint32_t>(time)};
    const auto found =
        std::lower_bound(entries.begin(), entries.end(), wanted,
                         [](const SongIndexEntry& a, const SongIndexEntry& b) {
                           return a.song != b.song ? a.song < b.song : a.time() < b.time();
                         });
    if (found != entries.end() && found->song == match.song &&
        found->time() == static_cast<std::uint32_t>(time)) {
      spans.push_back(landmark.time / kSpreadSpanFrames);
    }
  }
  std::sort(spans.begin(), spans.end());
  return static_cast<std::size_t>(std::unique(spans.begin(), spans.end()) - spans.begin());
}

}  // namespace tz
