#pragma once

#include <cstdint>
#include <vector>

#include "media/song_landmark.h"

namespace tz::testing {

// A small deterministic random source (same numbers on every platform).
class SongRandom {
 public:
  explicit SongRandom(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 1) {}
  std::uint64_t next();
  // Uniform in [low, high).
  double uniform(double low, double high);
  int integer(int low, int high);  // inclusive
  double gaussian();

 private:
  std::uint64_t state_;
};

// A song made from `seed`: a melody with harmonics over a bass line and
// drums, at `sampleRate`, peaking at 0.5.
std::vector<float> makeSong(std::uint64_t seed, double seconds, double sampleRate);

// A sparse song made from `seed`: one note at a time, with two partials and
// no accompaniment, at `sampleRate`, peaking at 0.5.
std::vector<float> makeMelody(std::uint64_t seed, double seconds, double sampleRate);

// Many voices talking at once, made from `seed`.
std::vector<float> makeBabble(std::uint64_t seed, std::size_t count, double sampleRate);
std::vector<float> makeWhiteNoise(std::uint64_t seed, std::size_t count);

double rootMeanSquare(const std::vector<float>& samples);
// `signal` plus `noise` scaled to the given signal-to-noise ratio.
std::vector<float> mixAtSnr(const std::vector<float>& signal, const std::vector<float>& noise,
                            double snrDb);

// The landmarks a listening session matches: four frame grids a quarter hop
// apart.
SongLandmarks queryLandmarks(const std::vector<float>& samples);

}  // namespace tz::testing
