#pragma once

#include <cstdint>
#include <vector>

#include "media/audio_buffer.h"

namespace tz {

// Turns buffers of any rate and channel count into one 16-bit channel at
// another rate, as a stream: the channels are averaged, a low-pass filter
// removes what the new rate cannot carry, and samples are interpolated.
class MonoResampler {
 public:
  MonoResampler(AudioFormat input, double outputRate);

  // The output samples that this buffer completes.
  std::vector<std::int16_t> process(const AudioPCMBuffer& buffer);

 private:
  void pushMono(float sample, std::vector<std::int16_t>& out);

  AudioFormat input_;
  double step_;                 // input samples per output sample
  std::vector<float> taps_;     // low-pass filter
  std::vector<float> history_;  // the last taps_.size() mono samples, as a ring
  std::size_t ringPosition_ = 0;
  std::vector<float> filtered_;  // filtered samples not yet passed
  double position_ = 0;          // of the next output sample, in filtered_
};

}  // namespace tz
