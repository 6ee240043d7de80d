#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tz {

// Converts a stream of mono samples from one rate to another with a
// windowed-sinc low-pass filter (cut below the lower Nyquist frequency), so
// downsampling does not fold high frequencies into the band. Output sample i
// stands for input time i * inputRate / outputRate.
class SongResampler {
 public:
  SongResampler(double inputRate, double outputRate);

  // Appends the output samples that the input seen so far determines.
  void process(const float* samples, std::size_t count, std::vector<float>& output);
  // Appends what is left at the end of the stream.
  void finish(std::vector<float>& output);

  double inputRate() const { return inputRate_; }
  double outputRate() const { return outputRate_; }

 private:
  float kernel(double distance) const;
  void produce(std::vector<float>& output, double limit);
  // Where output `produced_` falls, as an index into history_.
  double position() const;

  double inputRate_;
  double outputRate_;
  double step_;       // input samples per output sample
  double halfWidth_;  // kernel reach, in input samples
  bool passThrough_;
  std::vector<float> table_;  // kernel by distance, kTableResolution steps per sample
  std::vector<float> history_;
  // Counted in whole samples so the output does not depend on block sizes.
  std::uint64_t lead_ = 0;      // zeros before the first input sample
  std::uint64_t received_ = 0;  // input samples so far
  std::uint64_t dropped_ = 0;   // samples removed from the front of history_
  std::uint64_t produced_ = 0;  // output samples so far
};

}  // namespace tz
