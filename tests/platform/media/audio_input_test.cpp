/*
 * Runs WAV files written into a temporary folder through an AudioEngine whose file input reads as
 * fast as it can, and checks what a tap on bus 0 receives. runThrough installs the tap before
 * start and blocks on the input-ended handler (at most 30 seconds) before stopping. The tap writes
 * buffer lengths, sample times and interleaved samples into a Capture under its mutex, and the
 * tests read it only afterwards. Other tests check that broken files fail at start with
 * unreadableFile, that stop works from inside the ended handler, and that a failed microphone
 * start throws noDevice and drops its tap.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "media/audio_engine.h"
#include "media/media_error.h"
#include "temporary_folder.h"
#include "wav_writer.h"

namespace tz {
namespace {

// What the tap records. The callback holds the mutex for each append, and the test reads the
// vectors only after runThrough has stopped the engine.
struct Capture {
  std::mutex mutex;
  std::vector<std::uint32_t> lengths;
  // The sampleTime of each buffer, which is the index of its first frame in the file.
  std::vector<std::int64_t> sampleTimes;
  // Frame by frame and channel by channel, the layout of the WAV data, so it compares index by
  // index with the source samples.
  std::vector<float> interleaved;
};

// Runs the file through an engine as fast as it reads; waits for its end.
void runThrough(const std::filesystem::path& file, Capture& capture) {
  AudioEngine engine(makeAudioFileInput(file, AudioFilePacing::asFastAsPossible));
  const AudioFormat format = engine.inputNode().outputFormatForBus(0);
  // A fatal assertion in this void helper returns only from runThrough; the calling test then goes
  // on with an empty Capture and fails its own checks.
  ASSERT_TRUE(format.isValid());
  // Bus 0, buffers of 2048 frames. format is captured by value so the callback has the channel
  // count without touching the engine.
  engine.inputNode().installTap(
      0, 2048, format, [&capture, format](const AudioPCMBuffer& buffer, const AudioTime& time) {
        std::lock_guard lock(capture.mutex);
        capture.lengths.push_back(buffer.frameLength());
        capture.sampleTimes.push_back(time.sampleTime);
        for (std::uint32_t i = 0; i < buffer.frameLength(); ++i) {
          for (std::uint32_t c = 0; c < format.channelCount; ++c) {
            capture.interleaved.push_back(buffer.floatChannelData(c)[i]);
          }
        }
      });
  std::promise<void> ended;
  engine.setInputEndedHandler([&ended] { ended.set_value(); });
  engine.start();
  // The bound keeps a missing end-of-input from hanging the test run.
  ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  engine.stop();
}

TEST(AudioFileInputTest, DeliversExactlyTheFilesSamplesIn2048FrameBuffers) {
  testing::TemporaryFolder folder;
  // 6244 stereo frames make 12488 ramp samples: three full 2048-frame buffers and a last one of
  // 100, starting at frames 0, 2048, 4096 and 6144.
  const std::size_t frames = 2048 * 3 + 100;
  const auto samples = testing::rampSamples(frames * 2);
  const auto file = folder.write("stereo.wav", testing::wavBytes(samples, 22050, 2));

  Capture capture;
  runThrough(file, capture);
  EXPECT_EQ(capture.lengths, (std::vector<std::uint32_t>{2048, 2048, 2048, 100}));
  EXPECT_EQ(capture.sampleTimes, (std::vector<std::int64_t>{0, 2048, 4096, 6144}));
  ASSERT_EQ(capture.interleaved.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // An exact float comparison, so each 16-bit sample must become s / 32768 (16384 gives 0.5).
    ASSERT_EQ(capture.interleaved[i], samples[i] / 32768.0f) << "sample " << i;
  }
}

TEST(AudioFileInputTest, ATruncatedWavGivesWhatItHoldsAndABrokenOneAClearError) {
  testing::TemporaryFolder folder;
  const auto samples = testing::rampSamples(5000);
  // Mono 16-bit: the 44-byte header plus 2 bytes a frame. Keeping 44 + 6000 bytes leaves 3000
  // frames, delivered as 2048 and then 952.
  const std::string whole = testing::wavBytes(samples, 16000, 1);
  // The header promises 5000 frames; only 3000 are there.
  const auto shortData = folder.write("short.wav", whole.substr(0, 44 + 3000 * 2));
  Capture capture;
  runThrough(shortData, capture);
  EXPECT_EQ(capture.interleaved.size(), 3000u);
  EXPECT_EQ(capture.lengths, (std::vector<std::uint32_t>{2048, 952}));

  // One file cut inside its header, one empty and one of text. Each must show an invalid format
  // before start, throw unreadableFile naming the file, and leave the engine stopped.
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"header cut.wav", whole.substr(0, 20)},
      {"empty.wav", ""},
      {"text.wav", "this is not a sound file"},
  };
  for (const auto& [name, bytes] : broken) {
    SCOPED_TRACE(name);
    AudioEngine engine(
        makeAudioFileInput(folder.write(name, bytes), AudioFilePacing::asFastAsPossible));
    EXPECT_FALSE(engine.inputNode().outputFormatForBus(0).isValid());
    try {
      engine.start();
      FAIL() << "started over a broken file";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), MediaError::unreadableFile);
      EXPECT_NE(error.localizedDescription().find(name), std::string::npos);
    }
    EXPECT_FALSE(engine.isRunning());
  }
}

// stop is called from inside the ended handler, and isRunning is read right after it in the same
// handler; the future carries that value out.
TEST(AudioFileInputTest, TheEngineCanBeStoppedFromItsInputEndedHandler) {
  testing::TemporaryFolder folder;
  const auto file = folder.write("a.wav", testing::wavBytes(testing::rampSamples(3000), 8000, 1));
  AudioEngine engine(makeAudioFileInput(file, AudioFilePacing::asFastAsPossible));
  std::promise<bool> stopped;
  engine.setInputEndedHandler([&] {
    engine.stop();
    stopped.set_value(engine.isRunning());
  });
  engine.start();
  auto future = stopped.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(future.get());
}

TEST(MicrophoneInputTest, WithoutAMicrophoneStartThrowsNoDevice) {
  auto microphone = makeMicrophoneInput();
  // The test only means something on a machine whose microphone format is invalid.
  if (microphone->format().isValid()) GTEST_SKIP() << "this machine has a microphone";
  AudioEngine engine(microphone);
  engine.inputNode().installTap(0, 2048, std::nullopt,
                                [](const AudioPCMBuffer&, const AudioTime&) {});
  try {
    engine.start();
    FAIL() << "started without a microphone";
  } catch (const Error& error) {
    EXPECT_EQ(error.domain(), MediaError::kDomain);
    EXPECT_EQ(error.code(), MediaError::noDevice);
    EXPECT_EQ(error.localizedDescription(), "No microphone is available.");
  }
  // The failed start must also remove the tap installed before it.
  EXPECT_FALSE(engine.inputNode().hasTap(0));
}

}  // namespace
}  // namespace tz
