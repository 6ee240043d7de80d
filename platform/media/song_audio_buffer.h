#pragma once

#include <vector>

namespace tz {

// A block of mono audio handed to song matching: 32-bit float samples,
// nominally within -1...1, at `sampleRate` frames per second.
struct SongAudioBuffer {
  std::vector<float> samples;
  double sampleRate = 0;
};

}  // namespace tz
