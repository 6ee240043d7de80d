#include "media/song_index.h"

#include <algorithm>
#include <cstdlib>

namespace tz {

namespace {

// Song in the high half, offset (shifted to be positive) in the low half.
constexpr std::int64_t kOffsetBias = std::int64_t{1} << 31;
// The span of query time the spread counts in.
constexpr std::uint32_t kSpreadSpanFrames = 8;

std::uint64_t votingKey(std::uint32_t song, std::int64_t offset) {
  return (static_cast<std::uint64_t>(song) << 32) |
         static_cast<std::uint64_t>(offset + kOffsetBias);
}

}  // namespace

void SongIndex::add(std::uint32_t song, const SongLandmarks& landmarks) {
  // Grows geometrically: an exact reserve per song would copy everything each time.
  if (entries_.capacity() < entries_.size() + landmarks.size()) {
    entries_.reserve(std::max(entries_.size() + landmarks.size(), entries_.capacity() * 2));
  }
  for (const SongLandmark& landmark : landmarks)
    entries_.push_back({landmark.hash, song, landmark.time});
  sealed_ = false;
}

void SongIndex::seal() { sealed(); }

const std::vector<SongIndex::Entry>& SongIndex::sealed() const {
  if (!sealed_) {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.hash != b.hash   ? a.hash < b.hash
             : a.song != b.song ? a.song < b.song
                                : a.time < b.time;
    });
    sealed_ = true;
  }
  return entries_;
}

std::optional<SongIndexMatch> SongIndex::bestCandidate(const SongLandmarks& query) const {
  const std::vector<Entry>& entries = sealed();
  std::vector<std::uint64_t> votes;
  for (const SongLandmark& landmark : query) {
    auto range = std::equal_range(entries.begin(), entries.end(), Entry{landmark.hash, 0, 0},
                                  [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
    for (auto it = range.first; it != range.second; ++it) {
      const std::int64_t offset = static_cast<std::int64_t>(it->time) - landmark.time;
      votes.push_back(votingKey(it->song, offset));
    }
  }
  if (votes.empty()) return std::nullopt;
  std::sort(votes.begin(), votes.end());

  // Runs of equal keys: (key, count), in key order.
  std::vector<std::pair<std::uint64_t, std::size_t>> runs;
  for (std::uint64_t key : votes) {
    if (!runs.empty() && runs.back().first == key) {
      ++runs.back().second;
    } else {
      runs.emplace_back(key, 1);
    }
  }
  // The best offset, and the best count per song.
  std::optional<SongIndexMatch> best;
  std::uint32_t bestSong = 0;
  std::size_t bestCount = 0;
  std::int64_t bestOffset = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> perSong;  // song, its best count
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t count = runs[i].second;
    const auto song = static_cast<std::uint32_t>(runs[i].first >> 32);
    const std::int64_t offset =
        static_cast<std::int64_t>(runs[i].first & 0xffffffffu) - kOffsetBias;
    if (perSong.empty() || perSong.back().first != song) perSong.emplace_back(song, 0);
    perSong.back().second = std::max(perSong.back().second, count);
    if (count > bestCount) {
      bestCount = count;
      bestSong = song;
      bestOffset = offset;
    }
  }
  std::size_t runnerUp = 0;
  for (const auto& [song, count] : perSong) {
    if (song != bestSong) runnerUp = std::max(runnerUp, count);
  }
  std::size_t otherOffset = 0;
  for (const auto& [key, count] : runs) {
    const auto song = static_cast<std::uint32_t>(key >> 32);
    const std::int64_t offset = static_cast<std::int64_t>(key & 0xffffffffu) - kOffsetBias;
    if (song == bestSong && std::abs(offset - bestOffset) > 2)
      otherOffset = std::max(otherOffset, count);
  }
  best = SongIndexMatch{bestSong, bestOffset, bestCount, runnerUp, otherOffset};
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
  const std::vector<Entry>& entries = sealed();
  std::vector<std::uint32_t> spans;
  for (const SongLandmark& landmark : query) {
    // Entries are sorted by hash, then song, then time.
    auto range =
        std::equal_range(entries.begin(), entries.end(), Entry{landmark.hash, match.song, 0},
                         [](const Entry& a, const Entry& b) {
                           return a.hash != b.hash ? a.hash < b.hash : a.song < b.song;
                         });
    for (auto it = range.first; it != range.second; ++it) {
      if (static_cast<std::int64_t>(it->time) - landmark.time == match.offsetFrames) {
        spans.push_back(landmark.time / kSpreadSpanFrames);
        break;
      }
    }
  }
  std::sort(spans.begin(), spans.end());
  return static_cast<std::size_t>(std::unique(spans.begin(), spans.end()) - spans.begin());
}

}  // namespace tz
