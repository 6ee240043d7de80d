/*
 * Checks the audio path up to matching. SongResampler must keep the tested tones up to 3 kHz and
 * remove the 5 and 6 kHz ones when going to 8 kHz, with the same output for any block size.
 * fingerprintSamples and a streamed SongFingerprinter must agree however the audio is split.
 * SongIndex must place an excerpt at its offset and apply its rules on aligned count, lead over
 * the runner-up, loudness, spread over time and share of the query's spans. The index tests build
 * landmarks by hand as {hash, time} or {hash, time, level}, so a song holding a hash at time t+k
 * aligns with the query at offset k.
 */
#include "media/song_fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "media/song_index.h"
#include "media/song_resampler.h"
#include "song_test_audio.h"

namespace tz {
namespace {

// Samples amplitude·sin(2πf·i/rate) for rate·seconds samples. A sine of amplitude 0.5 has RMS
// 0.5/√2 ≈ 0.354, the level the kept tones below expect.
std::vector<float> tone(double frequency, double rate, double seconds, double amplitude = 0.5) {
  std::vector<float> out(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(
        amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
  }
  return out;
}

// Feeds the input in `block`-sized pieces, with the last one shorter where the size does not
// divide evenly, and then calls finish() once after the last piece.
std::vector<float> resample(const std::vector<float>& in, double from, double to,
                            std::size_t block) {
  SongResampler resampler(from, to);
  std::vector<float> out;
  for (std::size_t at = 0; at < in.size(); at += block) {
    resampler.process(in.data() + at, std::min(block, in.size() - at), out);
  }
  resampler.finish(out);
  return out;
}

TEST(SongResamplerTest, KeepsTheBandAndDropsWhatTheNewRateCannotHold) {
  struct Case {
    double from;
    double frequency;
    double expectedRms;  // of the output's middle
  };
  const Case cases[] = {
      {44100, 1000, 0.5 / std::sqrt(2.0)},
      {48000, 3000, 0.5 / std::sqrt(2.0)},
      {11025, 440, 0.5 / std::sqrt(2.0)},
      {8000, 1000, 0.5 / std::sqrt(2.0)},  // same rate: passed through
      {44100, 6000, 0},                    // above 4 kHz: filtered out
      {22050, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(c.frequency);
    // Two seconds at `from` resampled to 8000 Hz should give about 16000 samples, within two
    // either way.
    const std::vector<float> out = resample(tone(c.frequency, c.from, 2), c.from, 8000, 1000);
    EXPECT_NEAR(static_cast<double>(out.size()), 16000, 2);
    // Dropping 4000 samples, half a second, at each end leaves the middle second of 8000 samples.
    const std::vector<float> middle(out.begin() + 4000, out.end() - 4000);
    EXPECT_NEAR(testing::rootMeanSquare(middle), c.expectedRms, 0.01);
    // A filtered-out tone leaves nothing whose crossings could be counted, so only kept tones
    // check their frequency.
    if (c.expectedRms > 0) {
      std::size_t crossings = 0;
      for (std::size_t i = 1; i < middle.size(); ++i)
        crossings += (middle[i - 1] < 0) != (middle[i] < 0);
      // Over one second a sine crosses zero twice per cycle, so 3000 Hz gives about 6000
      // crossings, halved to 3000, and the count must land within 1%.
      EXPECT_NEAR(static_cast<double>(crossings) / 2, c.frequency, c.frequency * 0.01);
    }
  }
}

// `whole` passes the input as one block. Block 1 carries all state across every sample, and 2048
// and 4096 leave a short last block; none may change a sample by more than 1e-6.
TEST(SongResamplerTest, BlockSizesDoNotChangeTheOutput) {
  const std::vector<float> in = testing::makeSong(3, 3, 44100);
  const std::vector<float> whole = resample(in, 44100, 8000, in.size());
  for (std::size_t block : {1u, 7u, 2048u, 4096u}) {
    const std::vector<float> pieces = resample(in, 44100, 8000, block);
    // ASSERT stops at the first mismatch, so one bad block size does not flood the log.
    ASSERT_EQ(pieces.size(), whole.size()) << block;
    for (std::size_t i = 0; i < whole.size(); ++i)
      ASSERT_NEAR(pieces[i], whole[i], 1e-6) << block << " at " << i;
  }
}

// Silence, noise scaled down by 1e-5 and an empty null input must all give no landmarks.
TEST(SongFingerprintTest, SilenceAndVeryQuietAudioGiveNoLandmarks) {
  std::vector<float> silence(8000 * 5, 0.0f);
  EXPECT_TRUE(fingerprintSamples(silence.data(), silence.size()).empty());
  std::vector<float> hiss = testing::makeWhiteNoise(1, 8000 * 5);
  for (float& s : hiss) s *= 1e-5f;
  EXPECT_TRUE(fingerprintSamples(hiss.data(), hiss.size()).empty());
  EXPECT_TRUE(fingerprintSamples(nullptr, 0).empty());
}

TEST(SongFingerprintTest, StreamingInBlocksGivesTheSameLandmarksAsOneClip) {
  // Ten seconds at 8000 Hz. The bar of more than 500 landmarks keeps the comparison from passing
  // on near-empty output.
  const std::vector<float> song = testing::makeSong(11, 10, 8000);
  const SongLandmarks whole = fingerprintSamples(song.data(), song.size());
  ASSERT_GT(whole.size(), 500u);
  for (std::size_t block : {1u, 256u, 1000u, 2048u}) {
    SongFingerprinter fingerprinter;
    SongLandmarks streamed;
    // Landmarks are taken after every push, so their order across takes must already be the
    // one-clip order.
    for (std::size_t at = 0; at < song.size(); at += block) {
      fingerprinter.push(song.data() + at, std::min(block, song.size() - at));
      auto some = fingerprinter.takeLandmarks();
      streamed.insert(streamed.end(), some.begin(), some.end());
    }
    // After finish() the last take must hold whatever the pushes did not yet yield. The
    // concatenation must equal `whole` exactly and in order.
    fingerprinter.finish();
    auto rest = fingerprinter.takeLandmarks();
    streamed.insert(streamed.end(), rest.begin(), rest.end());
    EXPECT_EQ(streamed, whole) << block;
  }
}

// The excerpt's landmark times count from its own start, so the song's copies sit 100 frames later
// and the expected offset is 100 frames.
TEST(SongFingerprintTest, ALaterExcerptSharesLandmarksAtItsOffset) {
  const std::vector<float> song = testing::makeSong(21, 20, 8000);
  const SongLandmarks reference = fingerprintSamples(song.data(), song.size());
  // An excerpt starting exactly 100 frames in.
  const std::size_t start = 100 * kSongHopSize;
  const SongLandmarks excerpt = fingerprintSamples(song.data() + start, 5 * 8000);
  SongIndex index;
  index.add(0, reference);
  const auto candidate = index.bestCandidate(excerpt);
  ASSERT_TRUE(candidate);
  EXPECT_EQ(candidate->offsetFrames, 100);
  // More than half of the excerpt's landmarks must line up at that offset.
  EXPECT_GT(candidate->aligned, excerpt.size() / 2);
}

TEST(SongIndexTest, TheRulesNeedEnoughAlignedLandmarksAndAClearLead) {
  // Song 0 and song 1 share landmarks with the query at a fixed offset;
  // the table sets how many each shares.
  struct Case {
    std::size_t first;
    std::size_t second;
    bool found;
  };
  // Song 0's hashes sit 50 frames after the query's, song 1's 7 frames after. The cases put the
  // aligned bar between 14 and 15, and the lead bar between 2.5 times (30 against 12) and 3 times
  // (30 against 10) the runner-up.
  const Case cases[] = {
      {30, 0, true}, {30, 10, true}, {30, 12, false}, {14, 0, false}, {15, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    SCOPED_TRACE(c.second);
    SongIndex index;
    SongLandmarks query;
    SongLandmarks a;
    SongLandmarks b;
    // Query times 0 to 39 cover five 8-frame spans, so the spread rule never decides here.
    for (std::uint32_t i = 0; i < 40; ++i) {
      query.push_back({1000 + i, i});
      if (i < c.first) a.push_back({1000 + i, i + 50});
      if (i < c.second) b.push_back({1000 + i, i + 7});
    }
    index.add(0, a);
    index.add(1, b);
    const auto found = index.match(query);
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
      EXPECT_EQ(found->song, 0u);
      EXPECT_EQ(found->offsetFrames, 50);
      EXPECT_EQ(found->aligned, c.first);
    }
  }
  // An empty index gives no match.
  EXPECT_FALSE(SongIndex().match({{1, 2}}));
}

TEST(SongIndexTest, TheLouderAlignmentWinsAndTwoEqualOnesGiveNothing) {
  // Song 0 and song 1 share landmarks with the query at fixed offsets; the
  // table sets how many each shares and how loud those query landmarks are.
  struct Case {
    const char* name;
    std::uint32_t front;
    float frontLevel;
    std::uint32_t back;
    float backLevel;
    std::optional<std::uint32_t> found;
  };
  // The third landmark field is the query landmark's level, and it weighs each alignment. 60
  // landmarks 20 dB down still lose to 30, while 60 landmarks only 6 dB down, or 30 at 2 dB down,
  // come close enough that neither song is named.
  const Case cases[] = {
      {"alone", 30, -10, 0, 0, 0u},
      {"twice as many, 20 dB under", 30, -10, 60, -30, 0u},
      {"three times as many, 20 dB under", 30, -10, 90, -30, 0u},
      {"the quiet one alone", 0, -10, 30, -30, 1u},
      {"as many, as loud", 30, -10, 30, -10, std::nullopt},
      {"as many, 2 dB under", 30, -10, 30, -12, std::nullopt},
      {"twice as many, 6 dB under", 30, -10, 60, -16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongLandmarks query;
    SongLandmarks front;
    SongLandmarks back;
    // Hashes 1000+i and 5000+i never overlap, so each song aligns only with its own part of the
    // query.
    for (std::uint32_t i = 0; i < c.front; ++i) {
      query.push_back({1000 + i, i, c.frontLevel});
      front.push_back({1000 + i, i + 50});
    }
    for (std::uint32_t i = 0; i < c.back; ++i) {
      query.push_back({5000 + i, i, c.backLevel});
      back.push_back({5000 + i, i + 7});
    }
    SongIndex index;
    index.add(0, front);
    index.add(1, back);
    const auto found = index.match(query);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found) {
      EXPECT_EQ(found->song, *c.found);
      EXPECT_EQ(found->offsetFrames, *c.found == 0 ? 50 : 7);
      EXPECT_EQ(found->aligned, *c.found == 0 ? c.front : c.back);
    }
  }
}

// A match made before the second add must not keep later entries out of the search. Each song must
// then align fully with its own landmarks at offset 0.
TEST(SongIndexTest, SongsAddedAfterASearchJoinTheOnesBefore) {
  SongLandmarks first;
  SongLandmarks second;
  for (std::uint32_t i = 0; i < 40; ++i) {
    first.push_back({0x10000 * i + 3, i});       // one hash in each of 40 buckets
    second.push_back({0x10000 * i + 7, i + 5});  // the same buckets, other hashes
  }
  SongIndex index;
  index.add(0, first);
  ASSERT_TRUE(index.match(first));
  index.add(1, second);
  // 40 entries per song.
  EXPECT_EQ(index.entryCount(), 80u);
  EXPECT_EQ(index.songCount(), 2u);
  const auto a = index.match(first);
  const auto b = index.match(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->song, 0u);
  EXPECT_EQ(a->offsetFrames, 0);
  EXPECT_EQ(b->song, 1u);
  EXPECT_EQ(b->offsetFrames, 0);
  EXPECT_EQ(b->aligned, 40u);
}

TEST(SongIndexTest, AlignedLandmarksFromOneMomentAreNotEnough) {
  // 30 landmarks of the query line up with the song; the table sets over how
  // many query frames they are spread (8 frames make one span).
  const std::pair<std::uint32_t, std::size_t> cases[] = {{1, 1}, {8, 1}, {9, 2}, {40, 5}};
  for (const auto& [frames, spans] : cases) {
    SCOPED_TRACE(frames);
    SongLandmarks query;
    SongLandmarks song;
    for (std::uint32_t i = 0; i < 30; ++i) {
      // The integer division bunches the times: 9 frames give times 0 to 8, which is spans 0 and
      // 1, and 40 frames give 0 to 38, which is spans 0 to 4.
      const std::uint32_t time = i * frames / 30;
      query.push_back({2000 + i, time});
      song.push_back({2000 + i, time + 300});
    }
    SongIndex index;
    index.add(0, song);
    // The alignment exists in every case, so only the spread rule decides whether match() names
    // the song.
    ASSERT_TRUE(index.bestCandidate(query));
    const auto found = index.match(query);
    EXPECT_EQ(found.has_value(), spans >= 2);
    if (found) {
      EXPECT_EQ(found->spread, spans);
    }
    // Under these rules one span suffices, so the single-moment cases match as well.
    EXPECT_TRUE(index.match(query, SongMatchRules{15, 2.7, 1})) << "without the spread rule";
  }
}

TEST(SongIndexTest, AlignedLandmarksMustSpanAnEighthOfTheQuery) {
  // 30 landmarks line up with the song over `alignedFrames`; the query's
  // other landmarks (hashes the song lacks) reach `queryFrames`. 8 frames
  // make one span.
  struct Case {
    std::uint32_t alignedFrames;
    std::uint32_t queryFrames;
    bool found;
  };
  const Case cases[] = {
      {40, 40, true},    // 5 of 5 spans
      {40, 320, true},   // 5 of 40
      {40, 400, false},  // 5 of 50
      {80, 400, true},   // 10 of 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignedFrames) + " of " + std::to_string(c.queryFrames));
    SongLandmarks query;
    SongLandmarks song;
    for (std::uint32_t i = 0; i < 30; ++i) {
      const std::uint32_t time = i * c.alignedFrames / 30;
      query.push_back({2000 + i, time});
      song.push_back({2000 + i, time + 300});
    }
    // Filler hashes every 4 frames only widen the query. With 400 frames the last sits at 396, so
    // querySpans is 396/8+1 = 50, and 5 aligned spans are a tenth, under the eighth needed; 5 of
    // 40 is exactly an eighth and passes.
    for (std::uint32_t time = 0; time < c.queryFrames; time += 4)
      query.push_back({0x900000 + time, time});
    SongIndex index;
    index.add(0, song);
    const auto found = index.match(query);
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
      // The last aligned time is 29·alignedFrames/30, for example 38 for 40 frames, which is in
      // span 4, so the spans run 0 to 4.
      EXPECT_EQ(found->spread, c.alignedFrames / 8);
      EXPECT_EQ(found->querySpans, (c.queryFrames - 1) / 8 + 1);
    }
    SongMatchRules withoutShare;
    // A share of zero drops this rule, so every case matches.
    withoutShare.minimumSpreadShare = 0;
    EXPECT_TRUE(index.match(query, withoutShare)) << "the former bar";
  }
}

}  // namespace
}  // namespace tz
