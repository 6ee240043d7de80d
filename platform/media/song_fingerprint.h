#pragma once

#include <cstddef>
#include <memory>

#include "media/song_landmark.h"

namespace tz {

// Turns audio at kSongFingerprintRate into landmarks: the short-time spectrum
// (Hann window, kSongFrameSize samples every kSongHopSize), its peaks (bins
// that are the largest in a neighbourhood of nearby bins and frames and stand
// above a level floor, so silence gives none), and for each peak as anchor a
// few later peaks close in frequency, each pair hashed with its frame
// distance. Samples may arrive in blocks of any size; memory stays bounded by
// the landmarks themselves. Not thread-safe; one per stream.
class SongFingerprinter {
 public:
  SongFingerprinter();
  ~SongFingerprinter();
  SongFingerprinter(const SongFingerprinter&) = delete;
  SongFingerprinter& operator=(const SongFingerprinter&) = delete;

  void push(const float* samples, std::size_t count);
  // Ends the stream: the last peaks are paired with what follows them.
  void finish();

  // The landmarks complete so far, in anchor order; taking them empties the list.
  SongLandmarks takeLandmarks();
  std::size_t landmarkCount() const;
  // Frames analysed so far.
  std::size_t frameCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The landmarks of a whole clip at kSongFingerprintRate.
SongLandmarks fingerprintSamples(const float* samples, std::size_t count);

}  // namespace tz
