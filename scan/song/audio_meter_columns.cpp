/*
 * Computes the listening meter's bars: how many columns fit a width, a weight that is highest at
 * the centre and falls toward the edges, a randomised height ratio from the average level, and the
 * bar height that ratio gives. The random source is a parameter, so a fixed one makes heights
 * repeatable.
 */
#include "scan/song/audio_meter_columns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

namespace tz {

AudioMeterRandom systemAudioMeterRandom() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine](double low, double high) {
    // Inclusive of both ends.
    std::uniform_real_distribution<double> uniform(low, std::nextafter(high, HUGE_VAL));
    return std::min(uniform(*engine), high);
  };
}

std::size_t audioMeterColumnCount(double width, const AudioMeterLayout& layout) {
  const double column = layout.thickness + layout.spacing;
  // Negated comparisons make a NaN width or column return 0 too.
  if (!(width > 0) || !(column > 0)) return 0;
  // Example: width 100 with the default 5 + 15 = 20 per column gives 5 columns.
  return static_cast<std::size_t>(std::floor(width / column));
}

double audioMeterColumnWeight(std::size_t index, std::size_t count) {
  // Example: with 5 columns the centre is 2; index 2 weighs 1, index 0 weighs sqrt(0.02), about
  // 0.14.
  const double centre = static_cast<double>(count) / 2 - 0.5;
  const double distance = std::abs(static_cast<double>(index) - centre);
  // fmax drops the NaN that 0 / 0 gives for a single column.
  return std::sqrt(std::fmax(1 - distance / centre, 0.02));
}

double audioMeterColumnRatio(std::size_t index, std::size_t count, float average,
                             const AudioMeterRandom& random) {
  if (average <= FLT_EPSILON) return 0;
  const double weight = audioMeterColumnWeight(index, count);
  const double scale = random(1, 1.5);
  const double jitter = random(-0.025, 0.025);
  // Example: average 0.25, weight 1, scale 1.2, jitter 0 gives 1.2 × 0.5 = 0.6.
  const double ratio = jitter + scale * std::sqrt(static_cast<double>(average)) * weight;
  return std::clamp(ratio, 0.0, 1.0);
}

double audioMeterBarHeight(double columnHeight, double ratio, const AudioMeterLayout& layout) {
  return layout.thickness + (columnHeight - layout.thickness) * ratio;
}

}  // namespace tz
