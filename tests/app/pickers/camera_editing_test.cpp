/*
 * Tests the editing step of the camera picker, where a taken photo sits behind a square crop that
 * can be dragged and zoomed with the scroll wheel before Use Photo hands it on. CameraEditingTest
 * grants camera access, and takePhoto presents the camera, puts a RecordingCameraDelegate in front
 * of its delegate and shoots, leaving the picker in editing. Photos come from positionPhoto, and
 * positionAt reads back which source coordinates a pixel came from, so each expected rectangle
 * shows exactly which part of the original was kept. The crop is compared through
 * crop().pixelRect(1) with rectangles in photo pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/pickers/camera_picker_view.h"
#include "app/pickers/square_crop_view.h"
#include "camera_fixture.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/touch_driver.h"

namespace tz::testing {
namespace {

class CameraEditingTest : public CameraPickerTest {
 protected:
  // Camera access is authorized so presentCamera reaches the picker instead of the no-access
  // alert.
  void SetUp() override {
    CameraPickerTest::SetUp();
    center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  }

  // Presents the camera, puts a recorder in front of its delegate, presses
  // the shutter and lets the camera deliver `photo`.
  std::shared_ptr<CameraCaptureController> takePhoto(const Image& photo) {
    auto picker = presentCamera();
    if (!picker) return nullptr;
    // The recorder passes every call on to the picker's own delegate, so the caller still receives
    // photos while the test sees each info.
    recorder_ = std::make_shared<RecordingCameraDelegate>(picker->delegate);
    picker->delegate = recorder_;
    shoot(photo);
    return picker;
  }
  void shoot(const Image& photo) {
    touches().tapIdentifier("camera.shutter");
    // The fake camera delivers the PNG bytes with no error, and settle lets the picker move into
    // editing.
    ASSERT_TRUE(camera_->deliverPhoto({photo.pngData(), std::nullopt}));
    settle();
  }

  TouchDriver touches() { return TouchDriver(window_); }
  // Converts the crop view's square into window coordinates, where touches and wheel events are
  // sent.
  Rect squareInWindow(const CameraCaptureController& picker) const {
    const auto& crop = picker.cropView();
    return crop->convertRectTo(crop->square(), window_.get());
  }
  void wheel(const Point& location, double dy) {
    // The window must report the wheel event as handled.
    EXPECT_TRUE(window_->sendScrollWheel({location, 0, dy, 0, false}));
  }
  // A view counts as shown only when it exists and is not hidden.
  static bool shown(const std::shared_ptr<UIView>& view) { return view && !view->isHidden(); }

  std::shared_ptr<RecordingCameraDelegate> recorder_;
};

// While editing, the photo is held back: crop, retake and use photo show, preview, shutter and
// cancel hide, and no info has reached the delegate yet.
TEST_F(CameraEditingTest, DragAndWheelMoveAndZoomTheSquareThatUsePhotoHandsOn) {
  auto picker = takePhoto(positionPhoto(400, 300));
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->isEditing());
  EXPECT_NE(presented(), nullptr);
  EXPECT_TRUE(recorder_->infos.empty());
  EXPECT_TRUE(shown(picker->cropView()));
  EXPECT_TRUE(shown(picker->retakeButton()));
  EXPECT_TRUE(shown(picker->usePhotoButton()));
  EXPECT_FALSE(shown(picker->previewView()));
  EXPECT_FALSE(shown(picker->shutterButton()));
  EXPECT_FALSE(shown(picker->cancelButton()));

  // The square spans the window; at zoom 1 it holds the centred 300 x 300.
  const Rect square = squareInWindow(*picker);
  ASSERT_DOUBLE_EQ(square.width(), 390);
  ASSERT_DOUBLE_EQ(square.height(), 390);
  // A 400 x 300 photo fits its 300-pixel height to the 390-point square, 1.3 points a pixel, and
  // the 100 spare pixels of width split 50 on each side.
  EXPECT_EQ(picker->cropView()->crop().pixelRect(1), (Rect{50, 0, 300, 300}));

  // Dragging 39 points right moves the photo 30 of its pixels right; up
  // and down it has nothing to spare.
  window_->takeDirtyRects();
  const Point middle{square.midX(), square.midY()};
  touches().drag(middle, {middle.x + 39, middle.y - 60});
  // 50 - 39 / 1.3 = 20, while the crop's y stays at 0 despite the upward part of the drag.
  EXPECT_EQ(picker->cropView()->crop().pixelRect(1), (Rect{20, 0, 300, 300}));
  // The moved picture is drawn again.
  Rect redrawn = Rect::null();
  for (const Rect& dirty : window_->takeDirtyRects()) redrawn = redrawn.unionWith(dirty);
  // The union of all dirty rectangles must cover the whole square.
  EXPECT_TRUE(redrawn.contains(square));

  // One wheel turn away from the user doubles the zoom about the pointer.
  wheel(middle, -SquareCropView::kWheelPointsPerDoubling);
  // The crop centre was (20 + 150, 150) = (170, 150); halving the side to 150 about it gives an
  // origin of (170 - 75, 150 - 75) = (95, 75).
  EXPECT_EQ(picker->cropView()->crop().pixelRect(1), (Rect{95, 75, 150, 150}));

  // The second tap must not hand on a second photo: one info and one photo are expected.
  touches().tapIdentifier("camera.use-photo");
  touches().tapIdentifier("camera.use-photo");
  settle();
  EXPECT_EQ(presented(), nullptr);
  ASSERT_EQ(recorder_->infos.size(), 1u);
  const CameraPickerInfo& info = recorder_->infos[0];
  // The original stays the full 400 x 300 with its last pixel at (399, 299), while the edited
  // image is the 150 x 150 crop running from (95, 75) to (244, 224).
  ASSERT_TRUE(info.editedImage && info.originalImage);
  EXPECT_EQ(info.originalImage->size(), (Size{400, 300}));
  EXPECT_EQ(positionAt(*info.originalImage, 399, 299), (Point{399, 299}));
  EXPECT_EQ(info.editedImage->size(), (Size{150, 150}));
  EXPECT_EQ(positionAt(*info.editedImage, 0, 0), (Point{95, 75}));
  EXPECT_EQ(positionAt(*info.editedImage, 149, 149), (Point{244, 224}));
  // The caller gets the edited photo, after the picker has closed.
  ASSERT_EQ(photos_.size(), 1u);
  EXPECT_EQ(photos_[0].size(), (Size{150, 150}));
  EXPECT_EQ(positionAt(photos_[0], 0, 0), (Point{95, 75}));
  EXPECT_EQ(closedBeforeDelivery_, std::vector<bool>{true});
}

TEST_F(CameraEditingTest, TheWheelZoomsNoFurtherThanThePhotoAllows) {
  auto picker = takePhoto(positionPhoto(300, 400));
  ASSERT_NE(picker, nullptr);
  const Rect square = squareInWindow(*picker);
  struct Step {
    double dy;      // wheel points
    double across;  // where the pointer is, as a part of the square's side
    Rect pixels;
  };
  const double turn = SquareCropView::kWheelPointsPerDoubling;
  // Each zoom keeps the photo pixel under the pointer at the same place in the square: at 0.8
  // across a 300-pixel crop from (0, 50) the pointer is on pixel (240, 290), and halving the side
  // to 150 gives an origin of 240 - 0.8 x 150 = 120 and 290 - 120 = 170.
  const Step steps[] = {
      {0, 0, {0, 50, 300, 300}},
      {-turn, 0.8, {120, 170, 150, 150}},
      {-20 * turn, 0.8, {192, 242, 60, 60}},  // at most 5 times
      {20 * turn, 0.05, {0, 100, 300, 300}},  // the photo still covers the square
  };
  // Twenty turns in stop at 300 / 5 = 60 pixels, keeping pixel (240, 290): 240 - 0.8 x 60 = 192.
  // Twenty turns out stop at zoom 1, where pointer pixel (195, 245) would put the origin at (180,
  // 230), pulled back to x 0 and y 100, the most a 300 x 400 photo allows.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dy);
    if (step.dy != 0) {
      wheel({square.minX() + step.across * square.width(),
             square.minY() + step.across * square.height()},
            step.dy);
    }
    EXPECT_EQ(picker->cropView()->crop().pixelRect(1), step.pixels);
    // croppedPhoto must cut exactly the rectangle pixelRect reports, checked by its size and the
    // source position of its first pixel.
    const auto cut = picker->cropView()->croppedPhoto();
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), step.pixels.size);
    EXPECT_EQ(positionAt(*cut, 0, 0), step.pixels.origin);
  }
  const Point middle{square.midX(), square.midY()};
  // Scrolling sideways does not zoom and passes on.
  EXPECT_FALSE(window_->sendScrollWheel({middle, 30, 0, 0, true}));
  EXPECT_EQ(picker->cropView()->crop().pixelRect(1), steps[3].pixels);
}

TEST_F(CameraEditingTest, RetakeGoesBackToTheLiveCameraForAnotherPhoto) {
  auto picker = takePhoto(positionPhoto(400, 300));
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->isEditing());
  const Rect square = squareInWindow(*picker);
  // Zooms in before retaking, so the next photo shows whether the zoom was reset.
  wheel({square.midX(), square.midY()}, -50);
  // The live picture waits behind the photo being edited.
  ASSERT_TRUE(camera_->sendFrame(solidImage(8, 6)));
  MainQueue::shared().runUntilIdle();
  const auto& still = picker->previewView()->image();
  // The preview must not show the 8 x 6 frame while a photo is being edited.
  EXPECT_FALSE(still && still->size() == (Size{8, 6}));

  touches().tapIdentifier("camera.retake");
  settle();
  // After retake the live camera controls return with a working shutter, the editing controls
  // hide, and nothing has been delivered.
  EXPECT_FALSE(picker->isEditing());
  EXPECT_NE(presented(), nullptr);
  EXPECT_TRUE(recorder_->infos.empty());
  EXPECT_TRUE(photos_.empty());
  EXPECT_TRUE(shown(picker->previewView()));
  EXPECT_TRUE(shown(picker->shutterButton()));
  EXPECT_TRUE(picker->shutterButton()->isEnabled());
  EXPECT_TRUE(shown(picker->cancelButton()));
  EXPECT_FALSE(shown(picker->cropView()));
  EXPECT_FALSE(shown(picker->retakeButton()));
  EXPECT_FALSE(shown(picker->usePhotoButton()));
  // A new frame now reaches the preview again.
  ASSERT_TRUE(camera_->sendFrame(solidImage(8, 6)));
  MainQueue::shared().runUntilIdle();
  ASSERT_TRUE(picker->previewView()->image().has_value());
  EXPECT_EQ(picker->previewView()->image()->size(), (Size{8, 6}));

  // The next photo starts afresh: zoom 1, centred, a square of its short side.
  shoot(positionPhoto(200, 500));
  ASSERT_TRUE(picker->isEditing());
  touches().tapIdentifier("camera.use-photo");
  settle();
  ASSERT_EQ(recorder_->infos.size(), 1u);
  EXPECT_EQ(recorder_->infos[0].originalImage->size(), (Size{200, 500}));
  ASSERT_EQ(photos_.size(), 1u);
  // A 200 x 500 photo gives a 200-pixel square starting (500 - 200) / 2 = 150 rows down.
  EXPECT_EQ(photos_[0].size(), (Size{200, 200}));
  EXPECT_EQ(positionAt(photos_[0], 0, 0), (Point{0, 150}));
}

// A new size of the screen (turned wide here) changes the square on
// screen, not the part of the photo it holds.
TEST_F(CameraEditingTest, ANewScreenSizeKeepsTheCropAndFitsTheSquare) {
  auto picker = takePhoto(positionPhoto(400, 300));
  ASSERT_NE(picker, nullptr);
  const Rect tall = squareInWindow(*picker);
  touches().drag({tall.midX(), tall.midY()}, {tall.midX() + 39, tall.midY()});
  wheel({tall.midX(), tall.midY()}, -SquareCropView::kWheelPointsPerDoubling);
  const Rect pixels = picker->cropView()->crop().pixelRect(1);
  // The same drag and zoom as the first test, ending on the crop (95, 75, 150, 150).
  ASSERT_EQ(pixels, (Rect{95, 75, 150, 150}));

  // A 700 x 500 frame makes the view wider than tall, so the square is bounded by height and must
  // sit centred at x 350 above the Use Photo button.
  picker->view()->setFrame({0, 0, 700, 500});
  picker->view()->layoutIfNeeded();
  const Rect wide = squareInWindow(*picker);
  EXPECT_DOUBLE_EQ(wide.width(), wide.height());
  EXPECT_LT(wide.height(), tall.height());
  EXPECT_NEAR(wide.midX(), 350, 1e-9);
  EXPECT_LE(wide.maxY(), picker->usePhotoButton()
                             ->convertRectTo(picker->usePhotoButton()->bounds(), window_.get())
                             .minY());
  EXPECT_EQ(picker->cropView()->crop().pixelRect(1), pixels);
  // The photo still covers the new square.
  const Rect shown = picker->cropView()->convertRectTo(
      picker->cropView()->crop().photoFrame(picker->cropView()->square()), window_.get());
  EXPECT_TRUE(shown.contains(wide));

  // Sending the button's action directly must hand on the same 150 x 150 crop.
  picker->usePhotoButton()->sendActions(UIControlEvents::touchUpInside());
  settle();
  ASSERT_EQ(photos_.size(), 1u);
  EXPECT_EQ(photos_[0].size(), (Size{150, 150}));
  EXPECT_EQ(positionAt(photos_[0], 0, 0), (Point{95, 75}));
}

// With allowsEditing false the picker is built and presented directly instead of through
// presentCamera, and the shot goes straight to the delegate with no edited image, reaching the
// caller as the full 40 x 30 photo.
TEST_F(CameraEditingTest, WithoutEditingThePhotoGoesStraightOn) {
  auto picker = CameraPickerView{recordPhoto(), camera_}.makeController();
  picker->allowsEditing = false;
  recorder_ = std::make_shared<RecordingCameraDelegate>(picker->delegate);
  picker->delegate = recorder_;
  root_->present(picker, true);
  settle();
  // Waits for the capture session to finish starting before the shutter is pressed.
  picker->sessionQueue().waitUntilIdle();
  shoot(positionPhoto(40, 30));
  EXPECT_FALSE(picker->isEditing());
  EXPECT_EQ(presented(), nullptr);
  ASSERT_EQ(recorder_->infos.size(), 1u);
  EXPECT_FALSE(recorder_->infos[0].editedImage.has_value());
  ASSERT_EQ(photos_.size(), 1u);
  EXPECT_EQ(photos_[0].size(), (Size{40, 30}));
}

}  // namespace
}  // namespace tz::testing
