/*
 * Checks that the camera and microphone source variables switch the system providers to files. An
 * image path becomes the only device, a back camera whose id is the path prefixed with "file:".
 * The WAV's rate and channel count become the microphone's format. A path to a file that was never
 * written yields no device.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/audio_input_source.h"
#include "media/capture_device_provider.h"
#include "temporary_folder.h"
#include "wav_writer.h"

namespace tz {
namespace {

// Sets an environment variable for the scope of the value.
class ScopedEnvironment {
 public:
  // setenv overwrites any earlier value, and the destructor removes the variable, so each block
  // below ends with it unset.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() { unsetenv(name_); }

 private:
  const char* name_;
};

TEST(SystemSourcesTest, TheEnvironmentPicksTheFileSources) {
  testing::TemporaryFolder folder;
  const auto wav = folder.write("voice.wav", testing::wavBytes(testing::rampSamples(100), 8000, 1));
  const auto image = folder.write("scene.png", "stand-in image bytes");
  {
    ScopedEnvironment camera("TEZMO_CAMERA_SOURCE", image.string());
    ScopedEnvironment microphone("TEZMO_MICROPHONE_SOURCE", wav.string());
    const auto devices = CaptureDeviceProvider::system().devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front()->uniqueId(), "file:" + image.string());
    EXPECT_EQ(devices.front()->position(), CaptureDevicePosition::back);
    EXPECT_EQ(makeSystemAudioInput()->format(), (AudioFormat{8000, 1}));
  }
  {
    ScopedEnvironment camera("TEZMO_CAMERA_SOURCE", (folder / "gone.png").string());
    EXPECT_TRUE(CaptureDeviceProvider::system().devices().empty());
  }
}

}  // namespace
}  // namespace tz
