#pragma once

#include <optional>

#include "media/song_media_item.h"

namespace tz {

// What song search reports: a matched song, listening started or stopped.
struct SongSearchEvent {
  enum class Kind { matched, started, stopped };
  Kind kind = Kind::started;
  std::optional<SongMediaItem> item;  // with matched only

  static SongSearchEvent matched(SongMediaItem item) { return {Kind::matched, std::move(item)}; }
  static SongSearchEvent started() { return {Kind::started, std::nullopt}; }
  static SongSearchEvent stopped() { return {Kind::stopped, std::nullopt}; }

  friend bool operator==(const SongSearchEvent&, const SongSearchEvent&) = default;
};

// The fixed song the developer stub reports; made once.
const SongMediaItem& sampleSongMediaItem();

}  // namespace tz
