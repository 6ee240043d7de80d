/*
 * Indexes landmark hashes to the songs and times they occur at, and finds which song a query clip
 * most likely comes from. add collects entries in a pending list; the first call that needs the
 * index seals it by counting entries into hash buckets and sorting each bucket, while over wraps
 * arrays that are already in that form. bestCandidate looks up each query landmark's entries,
 * turns every hit into an offset vote, groups the votes by song and takes the song whose dominant
 * offset carries the most amplitude weight, together with the runner-up and the strongest other
 * offset. match then applies SongMatchRules, checking the spread of exact hits across the query
 * last.
 */
#include "media/song_index.h"

#include <algorithm>
#include <cmath>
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
  // The song frame aligned with query frame 0.
  std::int32_t offset = 0;
  // Votes at this offset.
  std::size_t count = 0;
  // Sum of those votes' weights.
  double score = 0;

  // Higher score first, then more landmarks, then the earlier offset.
  bool beats(const OffsetRun& other) const {
    if (score != other.score) return score > other.score;
    if (count != other.count) return count > other.count;
    return offset < other.offset;
  }
};

// The amplitude weight of a query landmark's level in dB.
float weightOf(float level) { return std::pow(10.0f, std::min(level, 0.0f) / 20.0f); }

// Tables for counting one song's offsets; all zeros between songs.
struct OffsetTables {
  // Indexed by offset minus the song's lowest offset; kept at kCountedSpan entries once grown and
  // reused for every song.
  std::vector<std::uint32_t> counts;
  std::vector<float> scores;
};

// The dominant offset of one song's votes (see OffsetRun::beats).
OffsetRun dominantOffset(const std::int32_t* first, const std::int32_t* last, const float* weights,
                         OffsetTables& tables) {
  OffsetRun best;
  // A song with no votes gives count 0 at offset 0.
  if (first == last) return best;
  const auto [low, high] = std::minmax_element(first, last);
  const std::int32_t base = *low;
  const auto n = static_cast<std::size_t>(last - first);
  // The difference is taken in 64 bits so extreme offsets cannot overflow. Example: offsets 100 to
  // 5000 span 4900, under kCountedSpan, so the tables are used.
  if (static_cast<std::size_t>(static_cast<std::int64_t>(*high) - base) < kCountedSpan) {
    if (tables.counts.size() < kCountedSpan) {
      tables.counts.assign(kCountedSpan, 0);
      tables.scores.assign(kCountedSpan, 0.0f);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(first[i] - base);
      ++tables.counts[at];
      tables.scores[at] += weights[i];
    }
    // Each vote looks its offset up again, which gives the same winner as visiting each distinct
    // offset once. Example: offsets {5, 5, 7} with weights {1, 0.5, 1} give offset 5 count 2 and
    // score 1.5, beating offset 7 with score 1.
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(first[i] - base);
      const OffsetRun run{first[i], tables.counts[at], tables.scores[at]};
      if (best.count == 0 || run.beats(best)) best = run;
    }
    // Only the touched slots are cleared, which keeps the tables all zero for the next song
    // without refilling every slot.
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(first[i] - base);
      tables.counts[at] = 0;
      tables.scores[at] = 0.0f;
    }
    return best;
  }
  // Too wide for the tables: sort the votes by offset.
  std::vector<std::pair<std::int32_t, float>> votes(n);
  for (std::size_t i = 0; i < n; ++i) votes[i] = {first[i], weights[i]};
  // Sorting pairs puts equal offsets together, so each run below is one offset.
  std::sort(votes.begin(), votes.end());
  for (std::size_t i = 0; i < n;) {
    OffsetRun run{votes[i].first, 0, 0.0};
    float score = 0;
    for (; i < n && votes[i].first == run.offset; ++i) {
      ++run.count;
      score += votes[i].second;
    }
    run.score = score;
    if (best.count == 0 || run.beats(best)) best = run;
  }
  return best;
}

// The entries sharing one query landmark's hash, with that landmark's time
// and weight.
struct VoteHit {
  // The stored entries for one hash, viewed in place.
  std::span<const SongIndexEntry> entries;
  std::int32_t queryTime;
  float weight;
};

// The votes (entry time less query time) grouped by song: song s has
// offsets[start[s]] up to offsets[start[s + 1]], each with its weight.
struct SongVotes {
  std::vector<std::uint32_t> perSong;
  std::vector<float> perSongWeight;
  std::vector<std::size_t> start;
  std::vector<std::int32_t> offsets;
  std::vector<float> weights;
};

// Votes are grouped by song (a counting sort), then each song's offsets
// are counted on their own: far less work than sorting every vote together.
SongVotes groupVotes(const std::vector<VoteHit>& hits, std::uint32_t songs) {
  // Entries whose song is not below songs are skipped in both passes, so the counts and the filled
  // slots agree.
  SongVotes votes;
  votes.perSong.assign(songs, 0);
  votes.perSongWeight.assign(songs, 0.0f);
  for (const VoteHit& hit : hits) {
    for (const SongIndexEntry& entry : hit.entries) {
      if (entry.song < songs) {
        ++votes.perSong[entry.song];
        // A song's total weight bounds the score of any one of its offsets, which bestOfVotes
        // relies on.
        votes.perSongWeight[entry.song] += hit.weight;
      }
    }
  }
  // Prefix sums: start[s] is where song s's votes begin and start[songs] is the total.
  votes.start.assign(songs + 1, 0);
  for (std::uint32_t s = 0; s < songs; ++s) {
    votes.start[s + 1] = votes.start[s] + votes.perSong[s];
  }
  votes.offsets.resize(votes.start[songs]);
  votes.weights.resize(votes.start[songs]);
  std::vector<std::size_t> fill(votes.start.begin(), votes.start.end() - 1);
  for (const VoteHit& hit : hits) {
    for (const SongIndexEntry& entry : hit.entries) {
      if (entry.song >= songs) continue;
      const std::size_t at = fill[entry.song]++;
      // An entry at song frame 120 hit by a query landmark at frame 20 votes for offset 100.
      votes.offsets[at] = static_cast<std::int32_t>(entry.time()) - hit.queryTime;
      votes.weights[at] = hit.weight;
    }
  }
  return votes;
}

// The song whose dominant offset scores best, with the runner-up's count and
// score. Songs go by the weight of their votes, most first: once a song's
// whole weight is below the runner-up's score so far, neither the best nor
// the runner-up can change.
SongIndexMatch bestOfVotes(const SongVotes& votes, std::uint32_t songs) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t s = 0; s < songs; ++s) {
    if (votes.perSong[s] > 0) order.push_back(s);
  }
  const auto& weight = votes.perSongWeight;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return weight[a] != weight[b] ? weight[a] > weight[b] : a < b;
  });
  SongIndexMatch best;
  bool haveBest = false;
  OffsetTables tables;
  for (std::uint32_t song : order) {
    // Songs after this one weigh no more, and a song's score cannot exceed its weight, so none of
    // them can beat even the runner-up.
    if (haveBest && weight[song] < best.runnerUpScore) break;
    const OffsetRun run = dominantOffset(votes.offsets.data() + votes.start[song],
                                         votes.offsets.data() + votes.start[song + 1],
                                         votes.weights.data() + votes.start[song], tables);
    // Equal scores go to more aligned votes, then to the lower song number.
    const bool better =
        !haveBest || run.score > best.score ||
        (run.score == best.score &&
         (run.count > best.aligned || (run.count == best.aligned && song < best.song)));
    if (better) {
      // The former best becomes the runner-up.
      SongIndexMatch next{song, run.offset, run.count, run.score, 0, 0.0};
      if (haveBest) {
        next.runnerUp = best.aligned;
        next.runnerUpScore = best.score;
      }
      best = next;
      haveBest = true;
    } else if (run.score > best.runnerUpScore ||
               (run.score == best.runnerUpScore && run.count > best.runnerUp)) {
      // A song that loses to the best but beats the runner-up replaces only the runner-up.
      best.runnerUp = run.count;
      best.runnerUpScore = run.score;
    }
  }
  return best;
}

// The votes of the best song's strongest other offset, more than two frames
// away (sorts that song's offsets).
std::size_t strongestOtherOffset(SongVotes& votes, const SongIndexMatch& best) {
  std::size_t strongest = best.otherOffset;
  std::int32_t* first = votes.offsets.data() + votes.start[best.song];
  std::int32_t* last = votes.offsets.data() + votes.start[best.song + 1];
  // Sorts the song's offsets in place without moving its weights, so those weights no longer line
  // up with their offsets afterwards.
  std::sort(first, last);
  for (const std::int32_t* run = first; run != last;) {
    const std::int32_t* end = run;
    while (end != last && *end == *run) ++end;
    // Offsets within two frames of the dominant one count as the same alignment; the result counts
    // votes, not weights. Example: with dominant offset 100, runs at 98 to 102 are ignored and a
    // run of four votes at 110 gives 4.
    if (std::abs(static_cast<std::int64_t>(*run) - best.offsetFrames) > 2)
      strongest = std::max(strongest, static_cast<std::size_t>(end - run));
    run = end;
  }
  return strongest;
}

}  // namespace

SongIndex SongIndex::over(std::shared_ptr<const void> owner, const std::uint64_t* directory,
                          const SongIndexEntry* entries, std::size_t entryCount,
                          std::uint32_t songCount) {
  SongIndex index;
  // The owner keeps the caller's directory and entry arrays alive; they are used in place and must
  // already be in sealed form: kSongIndexBuckets + 1 directory offsets and entries sorted within
  // each bucket.
  index.owner_ = std::move(owner);
  index.directory_ = directory;
  index.entries_ = entries;
  index.entryCount_ = entryCount;
  index.songCount_ = songCount;
  return index;
}

void SongIndex::add(std::uint32_t song, const SongLandmarks& landmarks) {
  if (owner_) throw std::logic_error("SongIndex: songs cannot be added to a stored index");
  // Sealed with nothing pending means the entries live only in ownEntries_.
  if (pending_.empty() && !ownEntries_.empty()) {
    // Adding after sealing: the sealed entries go back to the pending list.
    pending_.reserve(ownEntries_.size() + landmarks.size());
    for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
      for (std::uint64_t i = ownDirectory_[b]; i < ownDirectory_[b + 1]; ++i) {
        const SongIndexEntry& entry = ownEntries_[i];
        // The hash is rebuilt from the bucket number and the entry's low eight bits.
        pending_.push_back({(b << 8) | entry.lowHash(), entry.song, entry.time()});
      }
    }
    // Swapping with empty vectors frees the sealed arrays' memory instead of only clearing them.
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
    // Landmarks past kSongIndexMaxTime are dropped, and queries skip them too.
    if (landmark.time <= kSongIndexMaxTime)
      pending_.push_back({landmark.hash, song, landmark.time});
  }
  // songCount_ grows even when every landmark of the song was dropped.
  songCount_ = std::max(songCount_, song + 1);
}

void SongIndex::seal() { sealLocked(); }

// Builds the sealed form lazily; the const readers call it first, so the first query after an add
// pays for sealing. With nothing pending the current arrays stay as they are.
void SongIndex::sealLocked() const {
  if (pending_.empty()) return;
  std::vector<std::uint64_t> directory(kSongIndexBuckets + 1, 0);
  // Counting sort: each count goes one slot up, so the prefix sums below leave directory[b] at the
  // start of bucket b and directory[kSongIndexBuckets] at the total.
  for (const Pending& p : pending_) ++directory[songIndexBucket(p.hash) + 1];
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) directory[b + 1] += directory[b];
  std::vector<SongIndexEntry> entries(pending_.size());
  std::vector<std::uint64_t> cursor(directory.begin(), directory.end() - 1);
  for (const Pending& p : pending_) {
    entries[cursor[songIndexBucket(p.hash)]++] = songIndexEntry(p.song, {p.hash, p.time});
  }
  std::vector<Pending>().swap(pending_);
  // entriesOf and spreadOf binary-search each bucket in SongIndexEntryOrder, so the buckets must
  // stay in this order.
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
  // An index that has never held entries has no directory and reports 0.
  if (!directory_) return 0;
  return (kSongIndexBuckets + 1) * sizeof(std::uint64_t) + entryCount_ * sizeof(SongIndexEntry);
}

std::uint32_t SongIndex::songCount() const { return songCount_; }

std::span<const SongIndexEntry> SongIndex::bucket(std::uint32_t bucket) const {
  sealLocked();
  // Empty until something has been sealed, and for bucket numbers out of range.
  if (!directory_ || bucket >= kSongIndexBuckets) return {};
  return {entries_ + directory_[bucket], entries_ + directory_[bucket + 1]};
}

std::span<const SongIndexEntry> SongIndex::entriesOf(std::uint32_t hash) const {
  const std::span<const SongIndexEntry> all = bucket(songIndexBucket(hash));
  const std::uint32_t low = hash & 0xffu;
  // Within a bucket, entries are ordered by their low hash byte first, so two binary searches give
  // the run for exactly this hash.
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
  std::vector<VoteHit> hits;
  hits.reserve(query.size());
  for (const SongLandmark& landmark : query) {
    // Such landmarks cannot match, since add drops them.
    if (landmark.time > kSongIndexMaxTime) continue;
    const std::span<const SongIndexEntry> entries = entriesOf(landmark.hash);
    if (entries.empty()) continue;
    hits.push_back({entries, static_cast<std::int32_t>(landmark.time), weightOf(landmark.level)});
  }
  SongVotes votes = groupVotes(hits, songs);
  // No query landmark hit any stored song.
  if (votes.offsets.empty()) return std::nullopt;
  SongIndexMatch best = bestOfVotes(votes, songs);
  best.otherOffset = strongestOtherOffset(votes, best);
  return best;
}

std::optional<SongIndexMatch> SongIndex::match(const SongLandmarks& query,
                                               const SongMatchRules& rules) const {
  std::optional<SongIndexMatch> candidate = bestCandidate(query);
  // The checks run cheapest first, so spreadOf's lookups happen only after the count and lead
  // pass. With no runner-up, runnerUpScore is 0 and the lead check passes.
  if (!candidate || candidate->aligned < rules.minimumAligned) return std::nullopt;
  if (candidate->score < rules.minimumLead * candidate->runnerUpScore) return std::nullopt;
  candidate->spread = spreadOf(query, *candidate);
  if (candidate->spread < rules.minimumSpread) return std::nullopt;
  candidate->querySpans = spansOf(query);
  // Example: a query with landmarks in frames 0 to 79 covers 10 spans; a share of 0.5 needs hits
  // in at least 5 of them.
  if (static_cast<double>(candidate->spread) <
      rules.minimumSpreadShare * static_cast<double>(candidate->querySpans)) {
    return std::nullopt;
  }
  return candidate;
}

std::size_t SongIndex::spansOf(const SongLandmarks& query) {
  // first starts at the maximum, so a query with no usable landmark ends with first > last and
  // gives 0.
  std::uint32_t first = kSongIndexMaxTime;
  std::uint32_t last = 0;
  for (const SongLandmark& landmark : query) {
    if (landmark.time > kSongIndexMaxTime) continue;
    first = std::min(first, landmark.time);
    last = std::max(last, landmark.time);
  }
  if (first > last) return 0;
  // Spans lie on a fixed grid of kSpreadSpanFrames: frames 5 to 30 touch spans 0 to 3, giving 4.
  return last / kSpreadSpanFrames - first / kSpreadSpanFrames + 1;
}

std::size_t SongIndex::spreadOf(const SongLandmarks& query, const SongIndexMatch& match) const {
  std::vector<std::uint32_t> spans;
  for (const SongLandmark& landmark : query) {
    if (landmark.time > kSongIndexMaxTime) continue;
    // The song frame this landmark would sit at under the match's offset; 64 bits keep negative
    // results, which are skipped.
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
    // Only an entry with the same hash, song and aligned time counts as a hit.
    if (found != entries.end() && found->song == match.song &&
        found->time() == static_cast<std::uint32_t>(time)) {
      spans.push_back(landmark.time / kSpreadSpanFrames);
    }
  }
  // The spread is the number of distinct kSpreadSpanFrames-frame spans of query time holding at
  // least one hit.
  std::sort(spans.begin(), spans.end());
  return static_cast<std::size_t>(std::unique(spans.begin(), spans.end()) - spans.begin());
}

}  // namespace tz
