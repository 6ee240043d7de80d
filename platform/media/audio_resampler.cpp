/*
 * Streams audio buffers into 16-bit mono at another rate. process averages each frame's channels.
 * pushMono runs every mono sample through an FIR low-pass held in a ring and keeps the filtered
 * value. It then emits outputs by linear interpolation at positions step_ apart. Filter and
 * position state carry over between process calls, so one resampler serves one continuous stream.
 */
#include "media/audio_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tz {
namespace {

constexpr int kTapCount = 33;

// A windowed-sinc low-pass with the cutoff as a fraction of the input rate.
std::vector<float> lowPass(double cutoff) {
  std::vector<float> taps(kTapCount);
  const int middle = kTapCount / 2;
  double sum = 0;
  for (int i = 0; i < kTapCount; ++i) {
    const double x = i - middle;
    const double sinc =
        x == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
    const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (kTapCount - 1));
    taps[i] = static_cast<float>(sinc * window);
    sum += taps[i];
  }
  for (float& tap : taps) tap = static_cast<float>(tap / sum);
  return taps;
}

}  // namespace

MonoResampler::MonoResampler(AudioFormat input, double outputRate)
    : input_(input),
      step_(input.sampleRate > 0 && outputRate > 0 ? input.sampleRate / outputRate : 1) {
  // Downsampling keeps below 90 % of the new Nyquist frequency; otherwise
  // the filter only passes through.
  if (step_ > 1) {
    // For 48000 to 16000 Hz, step_ is 3 and the cutoff is 0.15 of 48000, which is 7200 Hz: 90 % of
    // the new 8000 Hz Nyquist frequency.
    taps_ = lowPass(0.45 / step_);
  } else {
    // One tap of 1 passes samples unchanged, so upsampling only interpolates.
    taps_ = {1.0f};
  }
  history_.assign(taps_.size(), 0.0f);
}

void MonoResampler::pushMono(float sample, std::vector<std::int16_t>& out) {
  history_[ringPosition_] = sample;
  // After advancing, ringPosition_ points at the oldest sample, so taps_[0] weighs the oldest one.
  ringPosition_ = (ringPosition_ + 1) % history_.size();
  float filtered = 0;
  for (std::size_t i = 0; i < taps_.size(); ++i) {
    filtered += taps_[i] * history_[(ringPosition_ + i) % history_.size()];
  }
  filtered_.push_back(filtered);
  // An output needs the filtered samples on both sides of position_. With step_ 3, outputs fall at
  // 0, 3, 6 and so on, each emitted once its right neighbour arrives.
  while (position_ + 1 < static_cast<double>(filtered_.size())) {
    const auto index = static_cast<std::size_t>(position_);
    const double fraction = position_ - static_cast<double>(index);
    const double value = filtered_[index] * (1 - fraction) + filtered_[index + 1] * fraction;
    // Scaled to 16 bits and clamped, so samples beyond ±1.0 saturate instead of wrapping.
    const double scaled = std::clamp(value * 32767.0, -32768.0, 32767.0);
    out.push_back(static_cast<std::int16_t>(std::lround(scaled)));
    position_ += step_;
  }
  // Drop what no later output needs.
  const auto used = static_cast<std::size_t>(position_);
  // Drops the whole samples before position_ and shifts position_ by the same amount, which keeps
  // filtered_ short.
  if (used > 0 && used <= filtered_.size()) {
    filtered_.erase(filtered_.begin(), filtered_.begin() + static_cast<std::ptrdiff_t>(used));
    position_ -= static_cast<double>(used);
  }
}

std::vector<std::int16_t> MonoResampler::process(const AudioPCMBuffer& buffer) {
  std::vector<std::int16_t> out;
  // Channels beyond either format's count are ignored.
  const std::uint32_t channels = std::min(buffer.format().channelCount, input_.channelCount);
  if (channels == 0) return out;
  out.reserve(static_cast<std::size_t>(buffer.frameLength() / step_) + 2);
  for (std::uint32_t i = 0; i < buffer.frameLength(); ++i) {
    float sum = 0;
    for (std::uint32_t c = 0; c < channels; ++c) sum += buffer.floatChannelData(c)[i];
    pushMono(sum / static_cast<float>(channels), out);
  }
  return out;
}

}  // namespace tz
