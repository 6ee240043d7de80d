/*
 * Tests camera discovery against Qt's camera list (skipped where a camera exists), the add, commit
 * and remove rules of CaptureSession with a FakeCaptureDevice and a photo output, and when
 * applyTorchMode locks a device.
 */
#include <gtest/gtest.h>

#include "media/capture_device_provider.h"
#include "media/capture_session.h"
#include "media/fake_capture_device.h"
#include "media/media_error.h"

namespace tz {
namespace {

TEST(CaptureDiscoveryTest, AMachineWithoutACameraDiscoversNone) {
  const auto cameras = CaptureDeviceProvider::qtCameras().devices();
  if (!cameras.empty()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_TRUE(discoverCaptureDevices(CaptureDeviceProvider::qtCameras(),
                                     {CaptureDeviceType::builtInWideAngleCamera},
                                     CaptureDevicePosition::back)
                  .empty());
  EXPECT_EQ(defaultVideoDevice(CaptureDeviceProvider::qtCameras()), nullptr);
}

// An input and an output are added between beginConfiguration and commitConfiguration.
// startRunning inside that window streams only after the commit.
TEST(CaptureSessionTest, OneInputOneOutputAndChangesWaitForTheCommit) {
  auto device = std::make_shared<FakeCaptureDevice>();
  auto output = std::make_shared<CapturePhotoOutput>();
  CaptureSession session;
  CaptureSession other;
  auto input = CaptureDeviceInput::make(device);
  session.beginConfiguration();
  session.addInput(input);
  session.addOutput(output);
  // A second input over the same device is refused while the first is in the session.
  EXPECT_FALSE(session.canAddInput(*CaptureDeviceInput::make(device)));
  // An output in one session cannot join another until it is removed.
  EXPECT_FALSE(other.canAddOutput(*output));
  EXPECT_THROW(other.addOutput(output), Error);
  session.startRunning();
  EXPECT_FALSE(device->isStreaming()) << "nothing runs before the commit";
  session.commitConfiguration();
  EXPECT_TRUE(device->isStreaming());
  EXPECT_TRUE(output->hasActiveConnection());

  session.removeOutput(output);
  EXPECT_FALSE(output->hasActiveConnection());
  EXPECT_TRUE(other.canAddOutput(*output));
  bool called = false;
  // Once its output is removed, capturePhoto returns false and never calls the handler.
  EXPECT_FALSE(output->capturePhoto(
      {}, [&](const CapturePhoto&, const std::optional<Error>&) { called = true; }));
  EXPECT_FALSE(called);
}

// A device with a torch is locked once and switched on, a device without one is never locked, and
// a failed lock throws and leaves the torch off.
TEST(CaptureDeviceTest, ApplyTorchModeLocksOnlyADeviceWithATorch) {
  FakeCaptureDevice::Options withTorch;
  withTorch.hasTorch = true;
  auto torch = std::make_shared<FakeCaptureDevice>(withTorch);
  applyTorchMode(*torch, TorchMode::on);
  EXPECT_EQ(torch->torchMode(), TorchMode::on);
  EXPECT_EQ(torch->lockCount(), 1);

  auto plain = std::make_shared<FakeCaptureDevice>();
  applyTorchMode(*plain, TorchMode::on);
  EXPECT_EQ(plain->lockCount(), 0);

  // withTorch still has hasTorch set, so stuck has a torch whose lock fails.
  withTorch.lockFails = true;
  auto stuck = std::make_shared<FakeCaptureDevice>(withTorch);
  EXPECT_THROW(applyTorchMode(*stuck, TorchMode::on), Error);
  EXPECT_EQ(stuck->torchMode(), TorchMode::off);
}

}  // namespace
}  // namespace tz
