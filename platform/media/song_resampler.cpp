/*
 * Converts a mono sample stream from one rate to another by evaluating a tabulated,
 * Blackman-windowed sinc kernel at each output sample's position in input time. The constructor
 * builds the kernel table and a lead of zeros. process() appends input to history_, and produce()
 * emits every output whose kernel reach lies inside history_, then trims samples no later output
 * needs. finish() pads with zeros and flushes the outputs that fall before the end of the input.
 * When the two rates are equal, samples are copied straight through and no state is used.
 */
#include "media/song_resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tz {

namespace {

// The kernel reaches 12 sinc zero crossings on each side; the table holds 64 points per input
// sample.
constexpr int kZeroCrossings = 12;
constexpr int kTableResolution = 64;

// Equals 1 at x = 0 and 0 at both ends: at x = 1, a = 2π gives 0.42 - 0.5 + 0.08 = 0.
double blackman(double x) {  // x in -1...1
  const double a = std::numbers::pi * (x + 1);
  return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
}

}  // namespace

SongResampler::SongResampler(double inputRate, double outputRate)
    : inputRate_(inputRate), outputRate_(outputRate) {
  // The negated comparisons also reject NaN rates.
  if (!(inputRate > 0) || !(outputRate > 0))
    throw std::invalid_argument("sample rates must be positive");
  step_ = inputRate / outputRate;
  passThrough_ = std::abs(step_ - 1) < 1e-12;
  // Cut-off as a fraction of the input's Nyquist frequency, a little below
  // the lower of the two.
  const double cutoff = std::min(1.0, outputRate / inputRate) * 0.92;
  // Example: 48000 to 8000 Hz gives cutoff 0.92/6 ≈ 0.153 and a half-width of about 78.3 input
  // samples, so the table has 5009 + 2 entries.
  halfWidth_ = kZeroCrossings / cutoff;
  const auto size = static_cast<std::size_t>(std::ceil(halfWidth_ * kTableResolution)) + 2;
  table_.resize(size);
  for (std::size_t i = 0; i < size; ++i) {
    const double d = static_cast<double>(i) / kTableResolution;
    if (d >= halfWidth_) {
      table_[i] = 0;
      continue;
    }
    const double x = std::numbers::pi * cutoff * d;
    const double sinc = d == 0 ? 1.0 : std::sin(x) / x;
    // Scaling by the cutoff keeps the filter's gain at zero frequency close to 1.
    table_[i] = static_cast<float>(cutoff * sinc * blackman(d / halfWidth_));
  }
  // With these leading zeros, the first output (input time 0) finds the left half of its kernel
  // already in history_. In the example above this is 80 zeros.
  lead_ = static_cast<std::uint64_t>(std::ceil(halfWidth_)) + 1;
  history_.assign(lead_, 0.0f);
}

double SongResampler::position() const {
  return static_cast<double>(lead_) + static_cast<double>(produced_) * step_ -
         static_cast<double>(dropped_);
}

// Uses linear interpolation between table points and is symmetric in distance. Distances past the
// table give 0.
float SongResampler::kernel(double distance) const {
  const double at = std::abs(distance) * kTableResolution;
  const auto index = static_cast<std::size_t>(at);
  if (index + 1 >= table_.size()) return 0;
  const double fraction = at - static_cast<double>(index);
  return static_cast<float>(table_[index] + (table_[index + 1] - table_[index]) * fraction);
}

void SongResampler::produce(std::vector<float>& output, double limit) {
  const auto available = static_cast<double>(history_.size());
  // An output is made only when every sample its kernel reaches, plus one more, is in history_.
  // `limit` bounds the outputs during finish().
  for (double at = position(); at + halfWidth_ + 1 < available && at < limit; at = position()) {
    const auto first = static_cast<std::ptrdiff_t>(std::ceil(at - halfWidth_));
    const auto last = static_cast<std::ptrdiff_t>(std::floor(at + halfWidth_));
    double sum = 0;
    // The start is clamped at 0 so the index never goes below the front of history_.
    for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(first, 0); k <= last; ++k) {
      sum += history_[static_cast<std::size_t>(k)] * kernel(at - static_cast<double>(k));
    }
    output.push_back(static_cast<float>(sum));
    ++produced_;
  }
  // Keep only the samples later outputs still reach.
  const auto keepFrom = static_cast<std::ptrdiff_t>(std::floor(position() - halfWidth_)) - 1;
  if (keepFrom > 0) {
    // Everything before keepFrom is dropped. dropped_ grows by the same amount, so position()
    // still points at the same input time.
    const auto drop = std::min<std::size_t>(static_cast<std::size_t>(keepFrom), history_.size());
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
}

void SongResampler::process(const float* samples, std::size_t count, std::vector<float>& output) {
  if (passThrough_) {
    output.insert(output.end(), samples, samples + count);
    return;
  }
  history_.insert(history_.end(), samples, samples + count);
  received_ += count;
  produce(output, std::numeric_limits<double>::infinity());
}

void SongResampler::finish(std::vector<float>& output) {
  if (passThrough_) return;
  // Outputs up to the last input sample's time.
  const double end = static_cast<double>(lead_ + received_) - static_cast<double>(dropped_);
  // The zero padding makes the availability test in produce() pass for every output before `end`.
  history_.insert(history_.end(), static_cast<std::size_t>(std::ceil(halfWidth_)) + 2, 0.0f);
  produce(output, end);
  history_.clear();
}

}  // namespace tz
