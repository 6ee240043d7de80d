#pragma once

#include <string>

#include "media/song_landmark.h"

namespace tz {

// One song of the local catalogue: its id, tags, where its audio and cover
// are, and its fingerprint.
struct CatalogueEntry {
  std::string id;
  std::string title;   // empty when the file has none
  std::string artist;  // empty when the file has none
  std::string url;     // an http(s) page of the song; empty when none
  // The cover's file name inside the catalogue's artwork folder; empty when none.
  std::string artworkFile;
  // The audio file, absolute.
  std::string filePath;
  double durationSeconds = 0;
  SongLandmarks landmarks;

  friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

}  // namespace tz
