/*
 * Drives Camera against FakeCaptureDevice instances supplied through
 * CaptureDeviceProvider::constant, so each step of a device's life can be checked directly.
 * selectDevice picks a device, configure attaches an input and a photo output, start and stop run
 * the session, and capture hands one photo request to the device. Session work is seen only after
 * settle, and capture completions and published changes land on the main queue. Tests therefore
 * run that queue before checking them. The fake device's options make locking or opening fail, and
 * tests deliver each photo result by hand.
 */
#include "scan/capture/camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/bitmap.h"
#include "media/fake_capture_device.h"

namespace tz {
namespace {

// PNG bytes of a blank bitmap, in the form a fake device hands back as photo data.
std::vector<std::uint8_t> pngOfSize(int width, int height) {
  return Image(Bitmap::make(width, height)).pngData();
}

std::shared_ptr<FakeCaptureDevice> fakeDevice(FakeCaptureDevice::Options options = {}) {
  return std::make_shared<FakeCaptureDevice>(options);
}

class CameraTest : public ::testing::Test {
 protected:
  // Runs the session queue, then the main queue.
  void settle(Camera& camera) {
    // Session work may post to the main queue, so the session queue is drained first.
    camera.sessionQueue().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }

  // A camera over `device`, selected, configured and started.
  std::shared_ptr<Camera> runningCamera(const std::shared_ptr<FakeCaptureDevice>& device) {
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({device}));
    camera->selectDevice();
    camera->configure();
    camera->start();
    settle(*camera);
    return camera;
  }

  MainQueueTestScope scope_;
};

TEST_F(CameraTest, SelectConfigureStartStopStateMachine) {
  auto device = fakeDevice();
  auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({device}));
  camera->selectDevice();
  ASSERT_EQ(camera->captureDevice(), device);

  // Configuring twice still leaves a single input and a single output.
  camera->configure();
  camera->configure();
  settle(*camera);
  EXPECT_EQ(camera->session()->inputs().size(), 1u);
  EXPECT_EQ(camera->session()->outputs().size(), 1u);
  // Configuration sets the photo preset and asks the photo output to prioritise quality.
  EXPECT_EQ(camera->session()->sessionPreset(), SessionPreset::photo);
  EXPECT_EQ(camera->photoOutput()->maxPhotoQualityPrioritization(),
            PhotoQualityPrioritization::quality);
  EXPECT_FALSE(camera->session()->isRunning());
  // Configuration alone does not start the device streaming.
  EXPECT_FALSE(device->isStreaming());

  camera->stop();  // not running: nothing happens
  settle(*camera);
  EXPECT_FALSE(camera->session()->isRunning());

  // A second start must not start anything twice.
  camera->start();
  camera->start();
  settle(*camera);
  EXPECT_TRUE(camera->session()->isRunning());
  EXPECT_TRUE(device->isStreaming());
  EXPECT_TRUE(camera->photoOutput()->hasActiveConnection());

  camera->stop();
  settle(*camera);
  EXPECT_FALSE(camera->session()->isRunning());
  EXPECT_FALSE(device->isStreaming());
  EXPECT_FALSE(camera->photoOutput()->hasActiveConnection());

  camera->start();
  settle(*camera);
  EXPECT_TRUE(device->isStreaming());
  EXPECT_EQ(device->openCount(), 2);  // one per configuration
}

// Among back cameras the preferred types win, dual over wide even when listed second. A front
// camera, or a back camera of a type not preferred, is taken only as the fallback default when no
// preferred back camera exists.
TEST_F(CameraTest, SelectionPrefersTypesInOrderAtThePositionElseTheDefault) {
  using Type = CaptureDeviceType;
  using Position = CaptureDevicePosition;
  struct Case {
    std::string name;
    std::vector<FakeCaptureDevice::Options> devices;
    std::string expected;  // empty: no device
  };
  const std::vector<Case> cases = {
      {"none", {}, ""},
      {"dual before wide",
       {{"wide", Position::back, Type::builtInWideAngleCamera},
        {"dual", Position::back, Type::builtInDualCamera}},
       "dual"},
      {"front ignored while a back one fits",
       {{"front", Position::front, Type::builtInDualCamera},
        {"back", Position::back, Type::builtInTrueDepthCamera}},
       "back"},
      {"only a front camera: the default",
       {{"front", Position::front, Type::builtInWideAngleCamera}},
       "front"},
      {"external at the back: the default", {{"usb", Position::back, Type::external}}, "usb"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    // Devices are handed to the provider in the listed order.
    for (const auto& options : testCase.devices) devices.push_back(fakeDevice(options));
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant(devices));
    camera->selectDevice();
    if (testCase.expected.empty()) {
      EXPECT_EQ(camera->captureDevice(), nullptr);
    } else {
      ASSERT_NE(camera->captureDevice(), nullptr);
      EXPECT_EQ(camera->captureDevice()->uniqueId(), testCase.expected);
    }
  }
}

// With an empty provider every call is a quiet no-op: the torch stays off and cannot toggle,
// configure adds nothing, and capture neither sets capturing nor calls its completion.
TEST_F(CameraTest, WithoutAnyCameraEverythingIsAClearNoDeviceState) {
  auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({}));
  camera->selectDevice();
  EXPECT_EQ(camera->captureDevice(), nullptr);
  EXPECT_FALSE(camera->hasTorch.value());
  EXPECT_EQ(camera->torchMode.value(), TorchMode::off);
  camera->toggleTorch();
  EXPECT_EQ(camera->torchMode.value(), TorchMode::off);

  camera->configure();
  camera->start();
  settle(*camera);
  EXPECT_TRUE(camera->session()->inputs().empty());
  EXPECT_TRUE(camera->session()->outputs().empty());

  bool called = false;
  camera->capture([&](const Image&) { called = true; });
  EXPECT_FALSE(camera->capturing.value());
  settle(*camera);
  EXPECT_FALSE(called);
}

TEST_F(CameraTest, TorchCyclesWithAndWithoutATorch) {
  struct Case {
    std::string name;
    bool hasTorch;
    bool lockFails;
    TorchMode deviceModeAfter;  // what the device holds after the cycle
    int locks;
  };
  // The published mode cycles the same way in every case. The device is locked once per toggle
  // only when it has a torch, giving 3 or 0 locks. When locking fails, the device keeps off even
  // though the published mode reads on.
  const std::vector<Case> cases = {
      {"with a torch", true, false, TorchMode::on, 3},
      {"without a torch", false, false, TorchMode::off, 0},
      {"with a torch that cannot be locked", true, true, TorchMode::off, 3},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto device = fakeDevice({.hasTorch = testCase.hasTorch, .lockFails = testCase.lockFails});
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({device}));
    // Before selection the torch reads automatic; selecting a device sets it to off.
    EXPECT_EQ(camera->torchMode.value(), TorchMode::automatic);
    camera->selectDevice();
    EXPECT_EQ(camera->hasTorch.value(), testCase.hasTorch);
    EXPECT_EQ(camera->torchMode.value(), TorchMode::off);

    camera->torchMode = TorchMode::automatic;  // auto becomes on
    std::vector<TorchMode> published;
    for (int i = 0; i < 3; ++i) {
      camera->toggleTorch();
      published.push_back(camera->torchMode.value());
    }
    EXPECT_EQ(published, (std::vector<TorchMode>{TorchMode::on, TorchMode::off, TorchMode::on}));
    EXPECT_EQ(device->torchMode(), testCase.deviceModeAfter);
    EXPECT_EQ(device->lockCount(), testCase.locks);
  }
}

TEST_F(CameraTest, ASecondCaptureWhileCapturingIsDroppedAndTheCompletionRunsOnMain) {
  auto device = fakeDevice();
  auto camera = runningCamera(device);
  std::vector<std::string> calls;
  bool onMain = false;
  camera->capture([&](const Image& image) {
    onMain = MainQueue::shared().isCurrent();
    calls.push_back("first " + std::to_string(image.pixelWidth()));
  });
  // A capture while capturing is true is dropped: the device still holds one request and "second"
  // never appears.
  camera->capture([&](const Image&) { calls.push_back("second"); });
  EXPECT_TRUE(camera->capturing.value());
  EXPECT_EQ(device->pendingPhotoCount(), 1u);

  // deliverPhoto returns whether a request was pending; the 5 x 4 PNG is decoded and reported as
  // width 5.
  ASSERT_TRUE(device->deliverPhoto({pngOfSize(5, 4), std::nullopt}));
  EXPECT_TRUE(calls.empty()) << "the photo is handed to the main queue, not run inline";
  EXPECT_TRUE(camera->capturing.value());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(calls, std::vector<std::string>{"first 5"});
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(camera->capturing.value());
  // No request is pending any more, so this delivery is refused.
  EXPECT_FALSE(device->deliverPhoto({pngOfSize(1, 1), std::nullopt}));
}

// Undecodable bytes, missing data and an error all end the capture without calling the completion.
// The camera must then accept a new capture, shown by a 2 x 2 photo reaching the completion once.
TEST_F(CameraTest, APhotoWithoutAnImageClearsCapturingAndTheNextCaptureIsAccepted) {
  const std::vector<std::pair<std::string, CapturePhotoResult>> cases = {
      {"undecodable data", {std::vector<std::uint8_t>{'n', 'o', 't'}, std::nullopt}},
      {"no data", {std::nullopt, std::nullopt}},
      {"an error", {std::nullopt, Error("tz.test", 1)}},
  };
  for (const auto& [name, result] : cases) {
    SCOPED_TRACE(name);
    auto device = fakeDevice();
    auto camera = runningCamera(device);
    int calls = 0;
    camera->capture([&](const Image&) { ++calls; });
    device->deliverPhoto(result);
    MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(camera->capturing.value());
    EXPECT_EQ(calls, 0);

    camera->capture([&](const Image&) { ++calls; });
    EXPECT_TRUE(camera->capturing.value());
    device->deliverPhoto({pngOfSize(2, 2), std::nullopt});
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(calls, 1);
  }
}

// Capture is refused when no input is configured, when the session is not running, or when opening
// the device failed at start. The refusal is synchronous: no request reaches the device and the
// completion never runs.
TEST_F(CameraTest, CaptureIsRefusedWithoutAWorkingInputOrRunningSession) {
  struct Case {
    std::string name;
    bool openFails;
    bool configure;
    bool start;
  };
  const std::vector<Case> cases = {
      {"never configured", false, false, false},
      {"configured, not started", false, true, false},
      {"device cannot be opened", true, true, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto device = fakeDevice({.openFails = testCase.openFails});
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({device}));
    camera->selectDevice();
    if (testCase.configure) camera->configure();
    if (testCase.start) camera->start();
    settle(*camera);
    bool called = false;
    camera->capture([&](const Image&) { called = true; });
    EXPECT_FALSE(camera->capturing.value());
    EXPECT_EQ(device->pendingPhotoCount(), 0u);
    settle(*camera);
    EXPECT_FALSE(called);
  }
}

// Stopping with a request pending ends the capture: once both queues settle, capturing is false
// and the completion was never called.
TEST_F(CameraTest, StoppingDuringACaptureEndsItWithoutAPhoto) {
  auto device = fakeDevice();
  auto camera = runningCamera(device);
  bool called = false;
  camera->capture([&](const Image&) { called = true; });
  camera->stop();
  settle(*camera);
  EXPECT_FALSE(camera->capturing.value());
  EXPECT_FALSE(called);
}

// The completion captures owner, and owner holds the camera. The camera must drop its stored
// completion after using it, or this cycle would keep both objects alive once the test's last
// reference goes.
TEST_F(CameraTest, TheStoredCompletionDoesNotKeepItsOwnerAlive) {
  struct Owner {
    std::shared_ptr<Camera> camera;
    int photos = 0;
  };
  auto device = fakeDevice();
  auto owner = std::make_shared<Owner>();
  owner->camera = runningCamera(device);
  owner->camera->capture([owner](const Image&) { ++owner->photos; });
  device->deliverPhoto({pngOfSize(3, 3), std::nullopt});
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(owner->photos, 1);

  std::weak_ptr<Owner> weakOwner = owner;
  std::weak_ptr<Camera> weakCamera = owner->camera;
  owner.reset();
  EXPECT_TRUE(weakOwner.expired());
  EXPECT_TRUE(weakCamera.expired());
}

// objectWillChange fires before the new value is stored, so each sink call sees the old capturing
// value: false when the capture starts, true when it ends.
TEST_F(CameraTest, PublishedChangesAreAnnouncedBeforeTheyAreStored) {
  auto device = fakeDevice();
  auto camera = runningCamera(device);
  std::vector<bool> seenAtAnnouncement;
  auto subscription = camera->objectWillChange().sink(
      [&](Void) { seenAtAnnouncement.push_back(camera->capturing.value()); });
  camera->capture([](const Image&) {});
  device->deliverPhoto({pngOfSize(1, 1), std::nullopt});
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(seenAtAnnouncement, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tz
