#pragma once

#include <cstdint>
#include <vector>

namespace tz {

// Samples are 32-bit floats, one plane per channel (non-interleaved).
struct AudioFormat {
  double sampleRate = 0;
  std::uint32_t channelCount = 0;

  bool isValid() const { return sampleRate > 0 && channelCount > 0; }
  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Where a buffer starts, in frames since the engine started.
struct AudioTime {
  std::int64_t sampleTime = 0;
  double sampleRate = 0;
  friend bool operator==(const AudioTime&, const AudioTime&) = default;
};

// A buffer of float samples, one plane per channel; frameLength of its
// frameCapacity frames hold audio.
class AudioPCMBuffer {
 public:
  AudioPCMBuffer(AudioFormat format, std::uint32_t frameCapacity);

  const AudioFormat& format() const { return format_; }
  std::uint32_t frameCapacity() const { return capacity_; }
  std::uint32_t frameLength() const { return length_; }
  // Clamped to the capacity.
  void setFrameLength(std::uint32_t length);

  float* floatChannelData(std::uint32_t channel) { return channels_[channel].data(); }
  const float* floatChannelData(std::uint32_t channel) const { return channels_[channel].data(); }

 private:
  AudioFormat format_;
  std::uint32_t capacity_;
  std::uint32_t length_ = 0;
  std::vector<std::vector<float>> channels_;
};

}  // namespace tz
