#pragma once

#include <cstdint>
#include <vector>

namespace tz {

// What fingerprints are made of: the audio is resampled to kSongFingerprintRate
// and cut into frames of kSongFrameSize samples every kSongHopSize samples.
inline constexpr double kSongFingerprintRate = 8000;
inline constexpr int kSongFrameSize = 1024;
inline constexpr int kSongHopSize = 256;
inline constexpr double kSongFramesPerSecond = kSongFingerprintRate / kSongHopSize;

// One pair of spectral peaks: a hash of (anchor bin, target bin, frame
// distance) and the anchor's frame number. `level` is the weaker peak's
// level in dB of full scale; only queries use it (the index keeps hash and
// time), so 0 means "as loud as anything".
struct SongLandmark {
  std::uint32_t hash = 0;
  std::uint32_t time = 0;
  float level = 0;

  // The same pair at the same time, whatever its level.
  friend bool operator==(const SongLandmark& a, const SongLandmark& b) {
    return a.hash == b.hash && a.time == b.time;
  }
};

// 9 bits of anchor bin, 9 bits of target bin, 6 bits of frame distance.
inline std::uint32_t songLandmarkHash(std::uint32_t anchorBin, std::uint32_t targetBin,
                                      std::uint32_t frameDistance) {
  return ((anchorBin & 0x1ffu) << 15) | ((targetBin & 0x1ffu) << 6) | (frameDistance & 0x3fu);
}

using SongLandmarks = std::vector<SongLandmark>;

}  // namespace tz
