/*
 * Snapshot tests for the pickers. They render the fixture's window to PNG at scale 2, decode it
 * back and probe pixel colours to check what the camera picker, its editing step, the square crop
 * view and the photo picker sheet actually draw. Frames and photos come from a FakeCaptureDevice.
 * The frames of buttons and views are converted into window coordinates so the probes land on
 * them. Helper images carry known colours so expected pixels can be worked out, and when
 * TEZMO_SNAPSHOT_DIR is set every snapshot is also saved there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/pickers/camera_picker_view.h"
#include "app/pickers/photo_picker_view.h"
#include "app/pickers/square_crop_view.h"
#include "foundation/file_manager.h"
#include "media/fake_capture_device.h"
#include "picker_fixture.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/screen.h"
#include "uikit/touch_driver.h"

namespace tz::testing {
namespace {

// Lays out first so pending layout is in the render. Decoding at scale 2 keeps probe coordinates
// in points although the PNG holds twice as many pixels.
Image snapshot(UIWindow& window, const char* name) {
  window.layoutIfNeeded();
  const Data png = renderViewToPNG(window, 2);
  // The PNG is written only when the variable is set. Otherwise nothing goes to disk.
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  return Image::decode(png, 2);
}

// Fills every pixel with the same BGRA value, giving a flat colour whose RGB the camera tests can
// predict.
Image filledImage(int width, int height, PixelBGRA pixel) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, pixel);
  }
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

// Red grows to the right and green downward, smoothly.
Image gradientImage(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap->setPixel(x, y,
                       {0x99, static_cast<std::uint8_t>(255 * y / (height - 1)),
                        static_cast<std::uint8_t>(255 * x / (width - 1)), 0xFF});
    }
  }
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

// The picture shows, inside `square`, the cut photo.
void expectShownAsCut(const Image& picture, const Rect& square, const Image& cutPhoto) {
  // Normalized so the cut is compared in its upright pixel layout. Its width must equal its height
  // for the square mapping below to hold.
  const Image cut = cutPhoto.normalized();
  const double side = cut.size().width;
  ASSERT_EQ(cut.size().height, side);
  // Each sample is a fraction of the square. It is mapped into the on-screen square and into the
  // cut's own side, so with side 300 the point (0.9, 0.2) reads the cut at (270, 60). Colours must
  // match within 0.04.
  for (const Point at : {Point{0.1, 0.1}, Point{0.9, 0.2}, Point{0.5, 0.5}, Point{0.2, 0.85}}) {
    SCOPED_TRACE(::testing::Message() << at.x << ", " << at.y);
    EXPECT_TRUE(colorNear(colorAt(picture, square.minX() + at.x * square.width(),
                                  square.minY() + at.y * square.height()),
                          colorAt(cut, at.x * side, at.y * side), 0.04));
  }
}

// The mean of the three channels, used to compare bright and dimmed areas and to spot near-black
// pixels.
double brightness(const Color& color) { return (color.red() + color.green() + color.blue()) / 3; }

class PickersSnapshotTest : public PickerTest {
 protected:
  // Resets the main screen and clears the text measurer before the base fixture builds the window.
  // The root is then painted a known green so any area the picker leaves uncovered shows in the
  // pixels.
  void SetUp() override {
    UIScreen::main().reset();
    setTextMeasurer(nullptr);
    PickerTest::SetUp();
    root_->view()->setBackgroundColor(Color::fromRGB(0xA5D6A7));
  }
};

TEST_F(PickersSnapshotTest, TheCameraShowsItsPictureWithShutterAndCancel) {
  auto camera = std::make_shared<FakeCaptureDevice>();
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  CameraPickerView::present(recordPhoto(), services({camera}));
  settle();
  auto picker = presentedPicker<CameraCaptureController>();
  ASSERT_NE(picker, nullptr);
  // Drains the picker's session queue so work queued there during presentation has run before a
  // frame is sent.
  picker->sessionQueue().waitUntilIdle();
  const Color sky = Color::fromRGB(0x3F7FBF);
  // PixelBGRA order: blue 0xBF, green 0x7F, red 0x3F gives RGB 0x3F7FBF, which is the expected sky
  // colour.
  ASSERT_TRUE(camera->sendFrame(filledImage(120, 160, {0xBF, 0x7F, 0x3F, 0xFF})));
  settle();
  const Image image = snapshot(*window_, "camera_picker.png");
  const Rect screen = window_->bounds();
  // The picture fills the screen above the controls.
  EXPECT_TRUE(colorNear(colorAt(image, 20, 100), sky, 0.05));
  EXPECT_TRUE(colorNear(colorAt(image, screen.width() - 20, screen.height() / 2), sky, 0.05));
  const Rect shutter =
      picker->shutterButton()->convertRectTo(picker->shutterButton()->bounds(), window_.get());
  EXPECT_TRUE(colorNear(colorAt(image, shutter.midX(), shutter.midY()), Color::white(), 0.05));
  // The shutter must lie within the bottom 160 points of the screen.
  EXPECT_GT(shutter.minY(), screen.height() - 160);
  // "Cancel" is drawn in white on the darkened bar.
  const auto& cancel = picker->cancelButton();
  const Rect cancelFrame = cancel->convertRectTo(cancel->bounds(), window_.get());
  // Counts half-point samples inside the cancel frame whose red exceeds 0.8. More than 20 means
  // light text is drawn there, since the sky colour's red is far lower.
  int light = 0;
  for (double y = cancelFrame.minY(); y < cancelFrame.maxY(); y += 0.5) {
    for (double x = cancelFrame.minX(); x < cancelFrame.maxX(); x += 0.5) {
      if (colorAt(image, x, y).red() > 0.8) ++light;
    }
  }
  EXPECT_GT(light, 20);
}

TEST_F(PickersSnapshotTest, ACameraSlowToStartShowsAWhiteSpinnerOverTheBlackScreen) {
  auto camera = std::make_shared<FakeCaptureDevice>();
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  CameraPickerView::present(recordPhoto(), services({camera}));
  settle();  // a second passes without a frame
  auto picker = presentedPicker<CameraCaptureController>();
  ASSERT_NE(picker, nullptr);
  const auto& progress = picker->progressView();
  const Rect area = progress->convertRectTo(progress->bounds(), window_.get());
  const Image image = snapshot(*window_, "camera_picker_starting.png");
  int white = 0;
  int black = 0;
  // Scans 20 points beyond the spinner's frame. Inside it, samples brighter than 0.6 count as
  // spokes. Outside it, anything brighter than 0.1 counts against the black screen and must not
  // occur.
  for (double y = area.minY() - 20; y < area.maxY() + 20; y += 0.5) {
    for (double x = area.minX() - 20; x < area.maxX() + 20; x += 0.5) {
      const double value = brightness(colorAt(image, x, y));
      if (area.contains(Point{x, y}) && value > 0.6) ++white;
      if (!area.contains(Point{x, y}) && value > 0.1) ++black;
    }
  }
  EXPECT_GT(white, 30) << "the spinner's spokes";
  EXPECT_EQ(black, 0) << "black around it";
  // The spinner is centred horizontally within a point.
  EXPECT_NEAR(area.midX(), window_->bounds().midX(), 1);

  ASSERT_TRUE(camera->sendFrame(filledImage(120, 160, {0xBF, 0x7F, 0x3F, 0xFF})));
  settle();
  // The first frame hides the spinner. The picker is then cancelled and settled so the test ends
  // without it open.
  EXPECT_TRUE(progress->isHidden());
  picker->cancel();
  settle();
}

TEST_F(PickersSnapshotTest, TheEditingStepShowsTheSquareThatUsePhotoCuts) {
  auto camera = std::make_shared<FakeCaptureDevice>();
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  CameraPickerView::present(recordPhoto(), services({camera}));
  settle();
  auto picker = presentedPicker<CameraCaptureController>();
  ASSERT_NE(picker, nullptr);
  picker->sessionQueue().waitUntilIdle();
  TouchDriver touches(window_);
  // The shutter is tapped by its identifier, then the device delivers a 400 by 300 gradient as PNG
  // data, which must put the picker into its editing step.
  touches.tapIdentifier("camera.shutter");
  ASSERT_TRUE(camera->deliverPhoto({gradientImage(400, 300).pngData(), std::nullopt}));
  settle();
  ASSERT_TRUE(picker->isEditing());
  const auto& cropView = picker->cropView();
  const Rect square = cropView->convertRectTo(cropView->square(), window_.get());
  // A drag of 50 points left and 10 down, then a wheel of seven tenths of the per-doubling
  // distance, so the cut being compared is moved and zoomed rather than the starting one.
  touches.drag({square.midX(), square.midY()}, {square.midX() - 50, square.midY() + 10});
  window_->sendScrollWheel(
      {{square.midX(), square.midY()}, 0, -SquareCropView::kWheelPointsPerDoubling * 0.7});
  settle();
  const Image image = snapshot(*window_, "camera_editing.png");

  // Inside the square the screen shows what Use Photo hands on.
  expectShownAsCut(image, square, *cropView->croppedPhoto());
  // The zoomed photo goes on beyond the square, dimmed.
  const double inside = brightness(colorAt(image, square.midX(), square.minY() + 6));
  // Six points above the square's top edge the photo must still be visible (above 0.05) yet darker
  // than 60 percent of the brightness six points inside it.
  const double above = brightness(colorAt(image, square.midX(), square.minY() - 6));
  EXPECT_GT(above, 0.05);
  EXPECT_LT(above, 0.6 * inside);
  // "Retake" and "Use Photo" are drawn in white on the bar.
  for (const auto& button : {picker->retakeButton(), picker->usePhotoButton()}) {
    const Rect frame = button->convertRectTo(button->bounds(), window_.get());
    // Each button needs more than 20 near-white samples within 0.2 in its frame.
    EXPECT_GT(pointsNear(image, frame, Color::white(), 0.2), 20);
  }
  // Fewer than 20 near-white points where the shutter sits means it is not drawn during editing.
  EXPECT_TRUE(pointsNear(image,
                         picker->shutterButton()->convertRectTo(picker->shutterButton()->bounds(),
                                                                window_.get()),
                         Color::white(), 0.05) < 20)
      << "no shutter while editing";
}

// A photo stored sideways is shown upright, and cut as shown.
TEST_F(PickersSnapshotTest, ASidewaysPhotoIsShownAndCutUpright) {
  // Stored 300 wide and 400 high. With right or left orientation it is upright 400 by 300, which
  // the photoSize check below confirms.
  const Image stored = gradientImage(300, 400);
  for (const auto orientation : {ImageOrientation::right, ImageOrientation::left}) {
    SCOPED_TRACE(static_cast<int>(orientation));
    auto view = std::make_shared<SquareCropView>();
    view->setFrame({0, 0, 300, 260});
    view->setSquareInsets({10, 0, 50, 0});
    view->setPhoto(stored.withOrientation(orientation));
    ASSERT_EQ(view->crop().photoSize(), (Size{400, 300}));
    const Rect square = view->square();
    expectShownAsCut(Image::decode(renderViewToPNG(*view, 2), 2), square, *view->croppedPhoto());
    // Zoomed in off centre, too.
    ScrollWheelEvent wheel;
    wheel.location = {square.minX() + 20, square.minY() + 30};
    wheel.dy = -SquareCropView::kWheelPointsPerDoubling;
    ASSERT_TRUE(view->scrollWheel(wheel));
    expectShownAsCut(Image::decode(renderViewToPNG(*view, 2), 2), square, *view->croppedPhoto());
  }
}

TEST_F(PickersSnapshotTest, ThePhotoPickerSheetSaysWhereToChoose) {
  center_->setStatus(PermissionKind::photos, PermissionStatus::authorized);
  PhotoPickerView::present(recordPhoto(), services());
  settle();
  ASSERT_NE(presentedPicker<PhotoPickerController>(), nullptr);
  const Image image = snapshot(*window_, "photo_picker.png");
  const Rect sheet =
      presented()->view()->convertRectTo(presented()->view()->bounds(), window_.get());
  // A 60-point band across the sheet's vertical middle must hold more than 50 samples darker than
  // 0.6, which is where its text is drawn.
  EXPECT_GT(darkPixels(image, {sheet.minX(), sheet.midY() - 30, sheet.width(), 60}, 0.6), 50);
  // Answering with no file closes the sheet before teardown.
  EXPECT_TRUE(chooser_->answer(std::nullopt));
  settle();
}

}  // namespace
}  // namespace tz::testing
