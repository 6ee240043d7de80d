#pragma once

#include <filesystem>
#include <string>

#include "media/song_landmark.h"

namespace tz {

// The fingerprint of an audio file, decoded block by block (libsndfile:
// WAV, FLAC, Ogg, MP3 and more), mixed down to mono and resampled, so a
// file of hours needs no more memory than its landmarks.
struct CatalogueAudio {
  SongLandmarks landmarks;
  double durationSeconds = 0;
  // What the decoder read of the title and artist (WAV and AIFF info chunks
  // among others); the tags come first.
  std::string title;
  std::string artist;
};

// Throws a catalogue error (badAudio) with a plain reason: not an audio
// file, cut short or damaged, or nothing to fingerprint (silent).
CatalogueAudio fingerprintAudioFile(const std::filesystem::path& path);

// What the file's tags say (TagLib). Missing parts are empty; never throws.
struct CatalogueTags {
  std::string title;
  std::string artist;
  // An http or https address only.
  std::string url;
  // The front cover (else the first picture), when it is a JPEG or PNG.
  std::string coverBytes;
  std::string coverExtension;  // "jpg" or "png"
};
CatalogueTags readCatalogueTags(const std::filesystem::path& path);

}  // namespace tz
