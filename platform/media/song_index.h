#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "media/song_landmark.h"

namespace tz {

// How sure a match must be before it counts.
struct SongMatchRules {
  // Query landmarks that must agree on one song and one time offset.
  std::size_t minimumAligned = 15;
  // The best alignment's score over the best other song's must reach this
  // (a score counts aligned landmarks weighted by their loudness, so the
  // song in front wins over one in the background).
  double minimumLead = 2.7;
  // Distinct spans of 8 frames (about a quarter second) of the query that
  // the aligned landmarks come from: pairs from one moment (a chord or a hit
  // that happens to sound alike) are not enough.
  std::size_t minimumSpread = 2;
  // The same spread as a share of the query's spans: a song that plays
  // through the query leaves aligned landmarks all along it, a passage that
  // only resembles one for a moment or two does not, however many landmarks
  // that moment aligns.
  double minimumSpreadShare = 0.125;
};

// The best song for a query: how many landmarks line up at one offset.
// Alignments are ranked by score: each aligned query landmark counts by its
// amplitude (1 at full scale, 0.1 at -20 dB), so the loudest alignment is
// the dominant one.
struct SongIndexMatch {
  std::uint32_t song = 0;
  // Where the query starts in the song, in frames.
  std::int64_t offsetFrames = 0;
  std::size_t aligned = 0;
  double score = 0;
  // The aligned count and score of the best other song's alignment.
  std::size_t runnerUp = 0;
  double runnerUpScore = 0;
  // The same song's best count at an offset more than two frames away.
  std::size_t otherOffset = 0;
  // Distinct 8-frame spans of the query holding the aligned landmarks, and
  // the spans from its first landmark to its last; counted by match() once
  // the other rules hold.
  std::size_t spread = 0;
  std::size_t querySpans = 0;

  double offsetSeconds() const { return static_cast<double>(offsetFrames) / kSongFramesPerSecond; }
};

// Landmarks later than this frame (about 149 hours) are not indexed.
inline constexpr std::uint32_t kSongIndexMaxTime = (1u << 24) - 1;

// One landmark of the index, 8 bytes. The high bits of its hash choose its
// bucket; `key` holds the low 8 bits of the hash above 24 bits of time.
struct SongIndexEntry {
  std::uint32_t song = 0;
  std::uint32_t key = 0;

  std::uint32_t lowHash() const { return key >> 24; }
  std::uint32_t time() const { return key & kSongIndexMaxTime; }

  friend bool operator==(const SongIndexEntry&, const SongIndexEntry&) = default;
};

// Buckets of the index: the high 16 of a hash's 24 bits.
inline constexpr std::uint32_t kSongIndexBucketBits = 16;
inline constexpr std::uint32_t kSongIndexBuckets = 1u << kSongIndexBucketBits;

inline std::uint32_t songIndexBucket(std::uint32_t hash) { return (hash >> 8) & 0xffffu; }
inline SongIndexEntry songIndexEntry(std::uint32_t song, const SongLandmark& landmark) {
  return {song, ((landmark.hash & 0xffu) << 24) | (landmark.time & kSongIndexMaxTime)};
}
// The order inside a bucket: low hash, then song, then time.
inline std::uint64_t songIndexOrder(const SongIndexEntry& e) {
  return (static_cast<std::uint64_t>(e.lowHash()) << 56) |
         (static_cast<std::uint64_t>(e.song) << 24) | e.time();
}
inline bool songIndexEntryLess(const SongIndexEntry& a, const SongIndexEntry& b) {
  return songIndexOrder(a) < songIndexOrder(b);
}
// songIndexEntryLess as an object, which sorting inlines.
struct SongIndexEntryOrder {
  bool operator()(const SongIndexEntry& a, const SongIndexEntry& b) const {
    return songIndexOrder(a) < songIndexOrder(b);
  }
};

// The landmarks of many songs, searchable by hash: a directory of
// kSongIndexBuckets + 1 starts into entries sorted by hash, song and time.
// The same layout is stored in the catalogue's index file, so an index can
// be searched in place over a mapped file. A query is matched by counting,
// per song, how many of its landmarks share a hash with the song at the same
// time offset (a histogram of offsets per song).
class SongIndex {
 public:
  SongIndex() = default;
  SongIndex(SongIndex&&) = default;
  SongIndex& operator=(SongIndex&&) = default;
  SongIndex(const SongIndex&) = delete;
  SongIndex& operator=(const SongIndex&) = delete;

  // An index over laid-out memory that `owner` keeps alive: `directory` has
  // kSongIndexBuckets + 1 ascending starts, the last one `entryCount`.
  // Entries naming a song at or past `songCount` are ignored.
  static SongIndex over(std::shared_ptr<const void> owner, const std::uint64_t* directory,
                        const SongIndexEntry* entries, std::size_t entryCount,
                        std::uint32_t songCount);

  // Adds the landmarks of song number `song` (not to an index over memory).
  void add(std::uint32_t song, const SongLandmarks& landmarks);
  // Makes the index searchable after adds; match() calls it when needed.
  void seal();

  // The song the query belongs to when it is a clear winner under `rules`.
  std::optional<SongIndexMatch> match(const SongLandmarks& query,
                                      const SongMatchRules& rules = {}) const;
  // The best candidate without the rules applied (nothing when no hash is shared).
  std::optional<SongIndexMatch> bestCandidate(const SongLandmarks& query) const;

  std::size_t entryCount() const;
  std::size_t memoryBytes() const;
  // One more than the highest song number.
  std::uint32_t songCount() const;
  // The entries of bucket `bucket`, in order.
  std::span<const SongIndexEntry> bucket(std::uint32_t bucket) const;

 private:
  struct Pending {
    std::uint32_t hash;
    std::uint32_t song;
    std::uint32_t time;
  };
  void sealLocked() const;
  std::span<const SongIndexEntry> entriesOf(std::uint32_t hash) const;
  std::size_t spreadOf(const SongLandmarks& query, const SongIndexMatch& match) const;
  static std::size_t spansOf(const SongLandmarks& query);

  mutable std::vector<Pending> pending_;
  mutable std::vector<std::uint64_t> ownDirectory_;
  mutable std::vector<SongIndexEntry> ownEntries_;
  mutable std::uint32_t songCount_ = 0;
  std::shared_ptr<const void> owner_;
  mutable const std::uint64_t* directory_ = nullptr;
  mutable const SongIndexEntry* entries_ = nullptr;
  mutable std::size_t entryCount_ = 0;
};

}  // namespace tz
