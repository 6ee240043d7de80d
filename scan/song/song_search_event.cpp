/*
 * Builds the fixed sample song the developer stub reports, once, on first use.
 */
#include "scan/song/song_search_event.h"

namespace tz {

const SongMediaItem& sampleSongMediaItem() {
  // The lambda runs only on the first call, as a function-local static; every caller gets the same
  // item, whose subtitle copies the artist.
  static const SongMediaItem item = [] {
    SongMediaItem sample;
    sample.catalogueId = "sample";
    sample.title = "Tezmo Sample";
    sample.artist = "Tezmo";
    sample.subtitle = sample.artist;
    sample.genres = {"Electronic", "Pop"};
    sample.musicURL = "https://example.com/music/tezmo-sample";
    sample.artworkURL = "https://example.com/artwork/tezmo-sample.jpg";
    sample.webURL = "https://example.com/songs/tezmo-sample";
    return sample;
  }();
  return item;
}

}  // namespace tz
