#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz {

// A recognised song as the app sees it. Every field but the id may be
// missing; URLs are absolute texts.
struct SongMediaItem {
  // The song's id in the music catalogue (what playback looks up).
  std::optional<std::string> catalogueId;
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> subtitle;
  std::vector<std::string> genres;
  // The song in the music service (opened by "Open").
  std::optional<std::string> musicURL;
  std::optional<std::string> artworkURL;
  std::optional<std::string> webURL;

  friend bool operator==(const SongMediaItem&, const SongMediaItem&) = default;
};

// One result of a recognition session: the media items it found (best
// first), and the position in the song of the latest audio heard.
struct SongMatch {
  std::vector<SongMediaItem> mediaItems;
  double offsetSeconds = 0;
  // Landmarks that agreed on the song.
  std::size_t aligned = 0;
};

}  // namespace tz
