/*
 * Checks the math behind the song screen's audio meter. Raw samples become a peak and an average
 * level, each clamped. A width gives a column count, each column gets a weight, and a level plus
 * two random draws gives a bar ratio, which then becomes a bar height. Randomness comes through an
 * injected AudioMeterRandom, so tests can fix the draws and record the ranges requested.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "scan/song/audio_meter_columns.h"
#include "scan/song/audio_meter_level.h"

namespace tz {
namespace {

TEST(AudioMeterLevelTest, LevelsAreClampedAndSilenceIsZero) {
  struct Case {
    std::vector<float> samples;
    float peak;
    float average;
  };
  // The expected averages fit a root mean square. For {-0.25, 0, 0, 0} that is sqrt(0.0625 / 4) =
  // 0.125, while the peak is the largest magnitude, 0.25. {3, -4} clamps both to 1, and an empty
  // buffer gives 0.
  const Case cases[] = {
      {{}, 0, 0},
      {{0, 0, 0, 0}, 0, 0},
      {{0.5f, -0.5f}, 0.5f, 0.5f},
      {{3, -4}, 1, 1},
      {{-0.25f, 0, 0, 0}, 0.25f, 0.125f},
  };
  for (const Case& c : cases) {
    const AudioMeterLevel level = AudioMeterLevel::of(c.samples.data(), c.samples.size());
    EXPECT_FLOAT_EQ(level.peak, c.peak);
    EXPECT_FLOAT_EQ(level.average, c.average);
  }
  // make clamps each value into [0, 1], and a NaN peak becomes 0.
  EXPECT_EQ(AudioMeterLevel::make(2, -1), (AudioMeterLevel{1, 0}));
  EXPECT_EQ(AudioMeterLevel::make(std::numeric_limits<float>::quiet_NaN(), 0.5f),
            (AudioMeterLevel{0, 0.5f}));
}

TEST(AudioMeterColumnsTest, ColumnsFitWholeTwentyPointSteps) {
  // Each whole 20-point step holds one column, rounded down: 250 / 20 = 12.5 gives 12, and
  // negative widths give 0.
  const std::pair<double, std::size_t> cases[] = {{0, 0},    {-5, 0}, {19.9, 0}, {20, 1},
                                                  {39.9, 1}, {40, 2}, {250, 12}};
  for (const auto& [width, count] : cases) EXPECT_EQ(audioMeterColumnCount(width), count) << width;
}

TEST(AudioMeterColumnsTest, WeightsAreTallestInTheMiddleAndASingleColumnIsNotNaN) {
  // The weights are symmetric, and the edge weight 0.141 equals sqrt(0.02). With one or two
  // columns, every column gets that edge weight.
  const double expected[] = {0.141, 0.426, 0.603, 0.739, 0.853, 0.953,
                             0.953, 0.853, 0.739, 0.603, 0.426, 0.141};
  for (std::size_t i = 0; i < 12; ++i)
    EXPECT_NEAR(audioMeterColumnWeight(i, 12), expected[i], 0.001) << i;
  EXPECT_DOUBLE_EQ(audioMeterColumnWeight(0, 1), std::sqrt(0.02));
  EXPECT_DOUBLE_EQ(audioMeterColumnWeight(0, 2), std::sqrt(0.02));
}

TEST(AudioMeterColumnsTest, RatiosFollowTheLevelWithTheirRandomDrawsInOrder) {
  std::vector<std::pair<double, double>> asked;
  // Each call to fixed starts its own counter. Draws alternate between scale and jitter, and every
  // requested range is appended to asked.
  auto fixed = [&asked](double scale, double jitter) {
    return AudioMeterRandom([&asked, scale, jitter, n = 0](double low, double high) mutable {
      asked.emplace_back(low, high);
      return n++ % 2 == 0 ? scale : jitter;
    });
  };
  // Silence: every bar at its minimum, nothing drawn.
  EXPECT_EQ(audioMeterColumnRatio(5, 12, 0, fixed(1, 0)), 0);
  // A level of FLT_EPSILON still counts as silence: the ratio is 0 and nothing is drawn.
  EXPECT_EQ(audioMeterColumnRatio(5, 12, FLT_EPSILON, fixed(1, 0)), 0);
  EXPECT_TRUE(asked.empty());

  // A scale of 1 and a jitter of 0 at level 0.25 give half the column weight. The scale is drawn
  // first, from [1, 1.5], and the jitter second, from [-0.025, 0.025].
  EXPECT_NEAR(audioMeterColumnRatio(5, 12, 0.25f, fixed(1, 0)), 0.5 * audioMeterColumnWeight(5, 12),
              1e-9);
  EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{1, 1.5}, {-0.025, 0.025}}));
  // A full level: the centre bars clamp at 1 however they are drawn, the
  // outer ones stay low.
  for (double scale : {1.0, 1.5}) {
    for (double jitter : {-0.025, 0.025}) {
      // All four corners of the two draw ranges are tried.
      EXPECT_GE(audioMeterColumnRatio(5, 12, 1, fixed(scale, jitter)), 0.92);
      EXPECT_LE(audioMeterColumnRatio(5, 12, 1, fixed(scale, jitter)), 1.0);
      const double outer = audioMeterColumnRatio(0, 12, 1, fixed(scale, jitter));
      EXPECT_GE(outer, 0.11);
      EXPECT_LE(outer, 0.24);
    }
  }
  // A jitter below zero on a faint single column clamps at 0.
  EXPECT_EQ(audioMeterColumnRatio(0, 1, 1e-6f, fixed(1, -0.025)), 0);
}

TEST(AudioMeterColumnsTest, BarsAreNeverShorterThanTheirThickness) {
  // The results fit 5 + (200 - 5) * ratio: ratio 0.5 gives 5 + 97.5 = 102.5.
  EXPECT_EQ(audioMeterBarHeight(200, 0), 5);
  EXPECT_EQ(audioMeterBarHeight(200, 1), 200);
  EXPECT_EQ(audioMeterBarHeight(200, 0.5), 102.5);
}

TEST(AudioMeterColumnsTest, TheSystemRandomStaysWithinItsBounds) {
  // Checks the closed range [1, 1.5] over 1000 draws.
  AudioMeterRandom random = systemAudioMeterRandom();
  for (int i = 0; i < 1000; ++i) {
    const double value = random(1, 1.5);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 1.5);
  }
}

}  // namespace
}  // namespace tz
