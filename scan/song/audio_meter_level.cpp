/*
 * Measures one buffer's peak absolute sample and root mean square, both clamped to 0...1.
 */
#include "scan/song/audio_meter_level.h"

#include <algorithm>
#include <cmath>

namespace tz {

namespace {

float clampUnit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

}  // namespace

AudioMeterLevel AudioMeterLevel::make(float peak, float average) {
  return AudioMeterLevel{clampUnit(peak), clampUnit(average)};
}

AudioMeterLevel AudioMeterLevel::of(const float* samples, std::size_t count) {
  if (samples == nullptr || count == 0) return {};
  double squares = 0;
  float largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Squares are summed in double, limiting rounding over long buffers.
    squares += static_cast<double>(samples[i]) * samples[i];
    largest = std::max(largest, std::abs(samples[i]));
  }
  // Example: samples 0.5 and -0.5 give peak 0.5 and average sqrt(0.5 / 2) = 0.5.
  return make(largest, static_cast<float>(std::sqrt(squares / static_cast<double>(count))));
}

}  // namespace tz
