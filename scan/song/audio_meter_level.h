#pragma once

#include <cstddef>

namespace tz {

// The level of one audio buffer, both values within 0...1.
struct AudioMeterLevel {
  float peak = 0;     // largest absolute sample
  float average = 0;  // root mean square

  // Clamps both values to 0...1 (a NaN counts as 0).
  static AudioMeterLevel make(float peak, float average);
  // The level of the samples of a buffer's first channel; the zero level when
  // there are none.
  static AudioMeterLevel of(const float* samples, std::size_t count);

  friend bool operator==(const AudioMeterLevel&, const AudioMeterLevel&) = default;
};

}  // namespace tz
