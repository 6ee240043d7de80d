/*
 * Tests AudioEngine against FakeAudioInput. Frames pushed into the fake pass through the engine's
 * input node to a tap block, and recorder copies them into a Delivered record. The tests fix the
 * tap's contract: buffers of exactly the requested frame count with running sample times, and a
 * shorter last buffer on end. They also cover one tap per bus, refusal of bad requests with
 * nothing installed, removal of the tap when start fails, and a frame count that restarts at zero
 * after stop.
 */
#include "media/audio_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/fake_audio_input.h"
#include "media/media_error.h"

namespace tz {
namespace {

// Everything the tap received, in order, with channels 0 and 1 kept apart in left and right.
struct Delivered {
  std::vector<std::uint32_t> lengths;
  std::vector<std::int64_t> sampleTimes;
  std::vector<float> left;
  std::vector<float> right;
};

// The block holds into by reference, so the Delivered must outlive every delivery to it.
AudioInputNode::TapBlock recorder(Delivered& into) {
  return [&into](const AudioPCMBuffer& buffer, const AudioTime& time) {
    into.lengths.push_back(buffer.frameLength());
    into.sampleTimes.push_back(time.sampleTime);
    for (std::uint32_t i = 0; i < buffer.frameLength(); ++i) {
      into.left.push_back(buffer.floatChannelData(0)[i]);
      into.right.push_back(buffer.floatChannelData(1)[i]);
    }
  };
}

// Interleaved stereo frames where frame i is (i, -i), so each delivered sample shows its frame and
// its channel.
std::vector<float> stereoFrames(std::size_t first, std::size_t count) {
  std::vector<float> samples;
  for (std::size_t i = first; i < first + count; ++i) {
    samples.push_back(static_cast<float>(i));
    samples.push_back(-static_cast<float>(i));
  }
  return samples;
}

// 48000 frames per second, two channels.
const AudioFormat kStereo{48000, 2};

TEST(AudioEngineTest, TapGetsFullBuffersOfTheRequestedSizeWithSampleTimes) {
  auto input = std::make_shared<FakeAudioInput>(kStereo);
  AudioEngine engine(input);
  Delivered delivered;
  engine.inputNode().installTap(0, 2048, engine.inputNode().outputFormatForBus(0),
                                recorder(delivered));
  engine.start();
  // Pushes of sizes that do not line up with the buffer size.
  std::size_t sent = 0;
  // 1000 + 3000 + 100 + 2100 = 6200 frames. Three full buffers (6144 frames) arrive before end,
  // leaving 56.
  for (std::size_t size : {1000u, 3000u, 100u, 2100u}) {
    input->push(stereoFrames(sent, size));
    sent += size;
  }
  EXPECT_EQ(delivered.lengths, (std::vector<std::uint32_t>{2048, 2048, 2048}));
  // Each sampleTime is the index, counted from start, of the buffer's first frame.
  EXPECT_EQ(delivered.sampleTimes, (std::vector<std::int64_t>{0, 2048, 4096}));
  input->end();  // the rest arrives as a last, shorter buffer
  EXPECT_EQ(delivered.lengths.back(), sent - 3 * 2048);
  ASSERT_EQ(delivered.left.size(), sent);
  for (std::size_t i = 0; i < sent; ++i) {
    ASSERT_EQ(delivered.left[i], static_cast<float>(i));
    ASSERT_EQ(delivered.right[i], -static_cast<float>(i));
  }
}

TEST(AudioEngineTest, ASecondTapOnTheBusIsAnErrorAndTheFirstStays) {
  auto input = std::make_shared<FakeAudioInput>(kStereo);
  AudioEngine engine(input);
  Delivered first;
  Delivered second;
  engine.inputNode().installTap(0, 4, std::nullopt, recorder(first));
  try {
    engine.inputNode().installTap(0, 4, std::nullopt, recorder(second));
    FAIL() << "a second tap was accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), MediaError::tapAlreadyInstalled);
  }
  engine.start();
  input->push(stereoFrames(0, 4));
  EXPECT_EQ(first.lengths.size(), 1u);
  EXPECT_TRUE(second.lengths.empty());

  engine.inputNode().removeTap(0);
  engine.inputNode().removeTap(0);  // harmless
  engine.inputNode().installTap(0, 4, std::nullopt, recorder(second));
  input->push(stereoFrames(4, 4));
  // The new tap's first buffer starts at frame 4, so the engine's count continues across the
  // removal and reinstall.
  EXPECT_EQ(second.sampleTimes, std::vector<std::int64_t>{4});
}

TEST(AudioEngineTest, BadTapRequestsAreRefusedAndInstallNothing) {
  auto input = std::make_shared<FakeAudioInput>(kStereo);
  AudioEngine engine(input);
  struct Case {
    std::string name;
    int bus;
    std::uint32_t size;
    std::optional<AudioFormat> format;
  };
  const std::vector<Case> cases = {
      {"bus 1", 1, 2048, std::nullopt},
      {"size 0", 0, 0, std::nullopt},
      {"another sample rate", 0, 2048, AudioFormat{16000, 2}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Every bad request must throw and leave bus 0 without a tap, so no later case is refused
    // because of a leftover tap.
    EXPECT_THROW(engine.inputNode().installTap(testCase.bus, testCase.size, testCase.format,
                                               [](const AudioPCMBuffer&, const AudioTime&) {}),
                 Error);
    EXPECT_FALSE(engine.inputNode().hasTap(0));
  }
}

TEST(AudioEngineTest, AnEngineThatCannotStartThrowsAndLeavesNoTap) {
  auto input = std::make_shared<FakeAudioInput>(
      kStereo, MediaError::make(MediaError::noDevice, "No microphone is available."));
  AudioEngine engine(input);
  engine.inputNode().installTap(0, 2048, std::nullopt,
                                [](const AudioPCMBuffer&, const AudioTime&) {});
  try {
    engine.start();
    FAIL() << "started without an input";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), MediaError::noDevice);
    EXPECT_EQ(error.localizedDescription(), "No microphone is available.");
  }
  EXPECT_FALSE(engine.isRunning());
  // The failed start removed the tap installed before it, so a retry can install again.
  EXPECT_FALSE(engine.inputNode().hasTap(0));
  // The next attempt can install its tap again.
  EXPECT_NO_THROW(engine.inputNode().installTap(0, 2048, std::nullopt,
                                                [](const AudioPCMBuffer&, const AudioTime&) {}));
}

TEST(AudioEngineTest, StopEndsDeliveryAndARestartCountsFromZero) {
  auto input = std::make_shared<FakeAudioInput>(kStereo);
  AudioEngine engine(input);
  Delivered delivered;
  engine.inputNode().installTap(0, 2, std::nullopt, recorder(delivered));
  engine.start();
  // A second start while running does not start the input again.
  engine.start();
  EXPECT_EQ(input->startCount(), 1);
  // Three frames with a buffer size of 2 deliver one buffer; the third frame waits.
  input->push(stereoFrames(0, 3));
  engine.stop();
  // After stop, push reports false and its frames are dropped.
  EXPECT_FALSE(input->push(stereoFrames(3, 2)));
  engine.start();
  input->push(stereoFrames(10, 2));
  // Both buffers start at sample time 0. Stop discarded the waiting frame 2, and the restart
  // counts from zero again.
  EXPECT_EQ(delivered.sampleTimes, (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(delivered.left, (std::vector<float>{0, 1, 10, 11}));
}

}  // namespace
}  // namespace tz
