#pragma once

#include <cstddef>
#include <functional>

namespace tz {

// The bars of the listening meter: how many fit, how tall each one is.
struct AudioMeterLayout {
  double thickness = 5;
  double spacing = 15;
};

// A uniform random number in [low, high], both ends included.
using AudioMeterRandom = std::function<double(double low, double high)>;
// The system's random generator.
AudioMeterRandom systemAudioMeterRandom();

// Whole columns of thickness + spacing that fit in `width`; 0 for an empty width.
std::size_t audioMeterColumnCount(double width, const AudioMeterLayout& layout = {});

// The column's weight: the square root of the larger of 1 - |i - c| / c and
// 0.02, c being the centre position (n / 2 - 0.5); a single column, whose
// first term is not a number, gets the square root of 0.02.
double audioMeterColumnWeight(std::size_t index, std::size_t count);

// The column's height ratio for the average level `average`: 0 at silence
// (at most the float epsilon); else j + s * sqrt(average) * weight, with s
// drawn first in [1, 1.5] and j then in [-0.025, 0.025], clamped to 0...1.
double audioMeterColumnRatio(std::size_t index, std::size_t count, float average,
                             const AudioMeterRandom& random);

// The bar's height in a column `columnHeight` high: never below the thickness.
double audioMeterBarHeight(double columnHeight, double ratio, const AudioMeterLayout& layout = {});

}  // namespace tz
