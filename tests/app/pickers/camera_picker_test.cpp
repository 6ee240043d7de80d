/*
 * Tests presenting the camera picker and taking photos with it on CameraPickerTest with a
 * FakeCaptureDevice. Presentation shows either the picker or a No Access alert, depending on the
 * stored camera permission, the prompt's answer and whether a camera is offered. Later tests drive
 * the shutter, deliver usable and unusable photos, check how the coordinator chooses between
 * edited and original images, and use a camera that fails to open. Timing checks step the main
 * queue clock with advance to see when a spinner appears before the first frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pickers/camera_picker_view.h"
#include "camera_fixture.h"
#include "media/fake_capture_device.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/image_view.h"

namespace tz::testing {
namespace {

// Each case runs its own SetUp and TearDown inside one test and gets a fresh center with its own
// file in folder_, so a status stored by one case is not read by the next.
TEST_F(CameraPickerTest, AccessAndCamerasDecideBetweenThePickerAndTheAlert) {
  struct Case {
    const char* name;
    std::optional<PermissionStatus> status;  // none: undecided, the prompt answers
    std::optional<bool> promptAnswer;
    bool hasCamera;
    std::optional<std::string> alertMessage;  // none: the picker shows
  };
  // Any undecided status is answered by the prompt; denied, refused and restricted all lead to the
  // same access message, while a missing camera gives its own message even with access granted.
  const Case cases[] = {
      {"authorized", PermissionStatus::authorized, std::nullopt, true, std::nullopt},
      {"allowed at the prompt", std::nullopt, true, true, std::nullopt},
      {"denied", PermissionStatus::denied, std::nullopt, true, "Please allow access to Camera"},
      {"refused at the prompt", std::nullopt, false, true, "Please allow access to Camera"},
      {"restricted", PermissionStatus::restricted, std::nullopt, true,
       "Please allow access to Camera"},
      {"no camera", PermissionStatus::authorized, std::nullopt, false,
       "No camera was found on this computer."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    center_ =
        std::make_shared<PermissionCenter>(folder_ / (std::string(c.name) + ".json"), prompter_);
    if (c.status) center_->setStatus(PermissionKind::camera, *c.status);
    prompter_->answer = c.promptAnswer;
    const int opened = camera_->openCount();
    // services() without the camera stands for a computer that has no camera.
    CameraPickerView::present(recordPhoto(), c.hasCamera ? services({camera_}) : services());
    settle();
    if (c.alertMessage) {
      auto alert = presentedAlert();
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->alertTitle(), "No Access");
      EXPECT_EQ(alert->message(), *c.alertMessage);
      EXPECT_EQ(actionTitles(*alert), (std::vector<std::string>{"Cancel", "Settings"}));
      ASSERT_NE(alert->preferredAction(), nullptr);
      EXPECT_EQ(alert->preferredAction()->title(), "Settings");
      // When the alert shows, the camera was never opened: its open count is unchanged.
      EXPECT_EQ(camera_->openCount(), opened);
    } else {
      auto picker = presentedPicker<CameraCaptureController>();
      ASSERT_NE(picker, nullptr);
      // The picker must show over full screen with editing on; streaming starts once the session
      // queue has run and stops after cancel.
      EXPECT_EQ(presented()->modalPresentationStyle, UIModalPresentationStyle::overFullScreen);
      EXPECT_TRUE(picker->allowsEditing);
      picker->sessionQueue().waitUntilIdle();
      EXPECT_TRUE(camera_->isStreaming());
      picker->cancel();
      settle();
      picker->sessionQueue().waitUntilIdle();
      EXPECT_FALSE(camera_->isStreaming());
    }
    TearDown();
  }
  // No case may deliver a photo.
  EXPECT_TRUE(photos_.empty());
}

TEST_F(CameraPickerTest, TheShutterDeliversThePhotoOnlyAfterThePickerHasClosed) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  auto picker = presentCamera();
  ASSERT_NE(picker, nullptr);

  ASSERT_TRUE(camera_->sendFrame(solidImage(8, 6)));
  MainQueue::shared().runUntilIdle();
  ASSERT_TRUE(picker->previewView()->image().has_value());
  EXPECT_EQ(picker->previewView()->image()->size(), (Size{8, 6}));

  // The shutter starts one capture; takePicture while it is pending returns false, leaving a
  // single pending photo at the device.
  picker->shutterButton()->sendActions(UIControlEvents::touchUpInside());
  EXPECT_TRUE(picker->isCapturing());
  EXPECT_FALSE(picker->takePicture());  // a second press while taking one is dropped
  EXPECT_EQ(camera_->pendingPhotoCount(), 1u);

  ASSERT_TRUE(camera_->deliverPhoto({solidImage(40, 30).pngData(), std::nullopt}));
  settle();
  // The photo waits in the editing step until it is used.
  EXPECT_TRUE(picker->isEditing());
  EXPECT_TRUE(photos_.empty());
  picker->usePhotoButton()->sendActions(UIControlEvents::touchUpInside());
  picker->usePhotoButton()->sendActions(UIControlEvents::touchUpInside());  // handed on once
  settle();
  EXPECT_EQ(presented(), nullptr);
  ASSERT_EQ(photos_.size(), 1u);
  // A 40 x 30 photo used without editing reaches the caller as its centred 30 x 30 square, the
  // crop at zoom 1.
  EXPECT_EQ(photos_[0].size(), (Size{30, 30}));
  EXPECT_EQ(closedBeforeDelivery_, std::vector<bool>{true});
}

// Bytes that are not an image and a capture error each close the picker without a delivery; so
// does cancel.
TEST_F(CameraPickerTest, AnUnusablePhotoOrACancelClosesThePickerWithoutAPhoto) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  const CapturePhotoResult unusable[] = {
      {std::vector<std::uint8_t>{1, 2, 3}, std::nullopt},
      {std::nullopt, Error::described("camera", 1, "The capture failed.")},
  };
  for (const auto& result : unusable) {
    auto picker = presentCamera();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->takePicture());
    ASSERT_TRUE(camera_->deliverPhoto(result));
    settle();
    EXPECT_EQ(presented(), nullptr);
  }
  auto picker = presentCamera();
  ASSERT_NE(picker, nullptr);
  picker->cancel();
  settle();
  EXPECT_EQ(presented(), nullptr);
  EXPECT_TRUE(photos_.empty());
}

// The delegate is called directly with each info: the edited image is delivered when present,
// otherwise the original, and with neither nothing is delivered though the picker still closes.
TEST_F(CameraPickerTest, TheCoordinatorPrefersTheEditedPhoto) {
  const Image edited = solidImage(10, 10), original = solidImage(20, 10);
  struct Case {
    CameraPickerInfo info;
    std::optional<Size> delivered;
  };
  const Case cases[] = {
      {{edited, original}, Size{10, 10}},
      {{std::nullopt, original}, Size{20, 10}},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    photos_.clear();
    closedBeforeDelivery_.clear();
    auto picker = CameraPickerView{recordPhoto(), camera_}.makeController();
    root_->present(picker, true);
    settle();
    picker->delegate->didFinishPicking(*picker, c.info);
    settle();
    EXPECT_EQ(presented(), nullptr);
    ASSERT_EQ(photos_.size(), c.delivered ? 1u : 0u);
    if (c.delivered) {
      EXPECT_EQ(photos_[0].size(), *c.delivered);
      EXPECT_EQ(closedBeforeDelivery_, std::vector<bool>{true});
    }
  }
}

// With openFails the picker still presents but reports a failure mentioning "could not be
// started", disables the shutter, refuses takePicture and can still be cancelled.
TEST_F(CameraPickerTest, ACameraThatCannotOpenShowsWhyAndTakesNoPhoto) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  FakeCaptureDevice::Options options;
  options.openFails = true;
  camera_ = std::make_shared<FakeCaptureDevice>(options);
  auto picker = presentCamera();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->failureMessage().has_value());
  EXPECT_NE(picker->failureMessage()->find("could not be started"), std::string::npos);
  EXPECT_FALSE(picker->shutterButton()->isEnabled());
  EXPECT_FALSE(picker->takePicture());
  picker->cancel();
  settle();
  EXPECT_EQ(presented(), nullptr);
}

// Whether the capture screen's spinner is shown and spinning.
bool spinning(const CameraCaptureController& picker) {
  const auto& progress = picker.progressView();
  return progress && progress->isAnimating() && !progress->isHidden();
}

TEST_F(CameraPickerTest, ASlowCameraShowsASpinnerFromAThirdOfASecondUntilItsFirstFrame) {
  struct Case {
    double frameAt;
    bool shownAt025;
    bool shownAt035;
  };
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  // With the frame at 1.5 s the spinner is off at 0.25, on at 0.35 and 1.4, and off at 1.6 once
  // the frame has come; with the frame at 0.2 s it never appears, because the frame arrives before
  // a third of a second has passed.
  for (const Case& c : {Case{1.5, false, true}, Case{0.2, false, false}}) {
    SCOPED_TRACE(c.frameAt);
    // A fresh device each round, so the second case does not start with the frame sent in the
    // first.
    camera_ = std::make_shared<FakeCaptureDevice>();
    // Presented without letting time pass: the wait starts as the screen
    // appears.
    CameraPickerView::present(recordPhoto(), services({camera_}));
    MainQueue::shared().runUntilIdle();
    auto picker = presentedPicker<CameraCaptureController>();
    ASSERT_NE(picker, nullptr);
    picker->sessionQueue().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(camera_->isStreaming());
    double now = 0;
    bool sent = false;
    // The clock moves to each check time, stopping first at frameAt when the frame falls before
    // it, so the frame arrives at exactly its time.
    for (const double at : {0.25, 0.35, 1.4, 1.6}) {
      if (!sent && c.frameAt <= at) {
        MainQueue::shared().advance(c.frameAt - now);
        now = c.frameAt;
        ASSERT_TRUE(camera_->sendFrame(Image(Bitmap::make(4, 3), 1)));
        sent = true;
      }
      MainQueue::shared().advance(at - now);
      MainQueue::shared().runUntilIdle();
      now = at;
      // At the later checks the spinner is expected exactly while the frame has not yet arrived.
      const bool expected =
          at == 0.25 ? c.shownAt025 : (at == 0.35 ? c.shownAt035 : at < c.frameAt);
      EXPECT_EQ(spinning(*picker), expected) << "at " << at;
    }
    picker->cancel();
    settle();
    ASSERT_EQ(presented(), nullptr);
  }
}

TEST_F(CameraPickerTest, ACameraThatCannotOpenShowsItsMessageWithoutASpinner) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  FakeCaptureDevice::Options options;
  options.openFails = true;
  camera_ = std::make_shared<FakeCaptureDevice>(options);
  auto picker = presentCamera();
  ASSERT_NE(picker, nullptr);
  // A full second after the failed open, well past the third of a second, the failure message
  // shows and the spinner does not.
  MainQueue::shared().advance(1);
  settle();
  EXPECT_TRUE(picker->failureMessage().has_value());
  EXPECT_FALSE(spinning(*picker));
}

}  // namespace
}  // namespace tz::testing
