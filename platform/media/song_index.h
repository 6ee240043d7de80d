#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/song_landmark.h"

namespace tz {

// How sure a match must be before it counts.
struct SongMatchRules {
  // Query landmarks that must agree on one song and one time offset.
  std::size_t minimumAligned = 15;
  // The best song's aligned count over the best other song's must reach this.
  double minimumLead = 2.7;
  // Distinct spans of 8 frames (about a quarter second) of the query that
  // the aligned landmarks come from: pairs from one moment (a chord or a hit
  // that happens to sound alike) are not enough.
  std::size_t minimumSpread = 2;
};

// The best song for a query: how many landmarks line up at one offset.
struct SongIndexMatch {
  std::uint32_t song = 0;
  // Where the query starts in the song, in frames.
  std::int64_t offsetFrames = 0;
  std::size_t aligned = 0;
  // The best aligned count of any other song.
  std::size_t runnerUp = 0;
  // The same song's best count at an offset more than two frames away.
  std::size_t otherOffset = 0;
  // Distinct 8-frame spans of the query holding the aligned landmarks;
  // counted by match() once the other rules hold.
  std::size_t spread = 0;

  double offsetSeconds() const { return static_cast<double>(offsetFrames) / kSongFramesPerSecond; }
};

// The landmarks of many songs, searchable by hash. A query is matched by
// counting, per song, how many of its landmarks share a hash with the song at
// the same time offset (a histogram of offsets per song).
class SongIndex {
 public:
  // Adds the landmarks of song number `song`.
  void add(std::uint32_t song, const SongLandmarks& landmarks);
  // Makes the index searchable after adds; match() calls it when needed.
  void seal();

  // The song the query belongs to when it is a clear winner under `rules`.
  std::optional<SongIndexMatch> match(const SongLandmarks& query,
                                      const SongMatchRules& rules = {}) const;
  // The best candidate without the rules applied (nothing when no hash is shared).
  std::optional<SongIndexMatch> bestCandidate(const SongLandmarks& query) const;

  std::size_t entryCount() const { return entries_.size(); }
  std::size_t memoryBytes() const { return entries_.capacity() * sizeof(Entry); }

 private:
  struct Entry {
    std::uint32_t hash;
    std::uint32_t song;
    std::uint32_t time;
  };
  const std::vector<Entry>& sealed() const;
  std::size_t spreadOf(const SongLandmarks& query, const SongIndexMatch& match) const;

  mutable std::vector<Entry> entries_;
  mutable bool sealed_ = true;
};

}  // namespace tz
