#include "scan/crop_view/scan_photo_crop_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "../scene_view/scan_screen_fixture.h"
#include "app/resources/asset_symbols.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "uikit/touch_driver.h"

namespace tz::testing {
namespace {

// A photo of scale 1 whose every pixel tells where it lies: red and green
// hold x and y modulo 256, blue their multiples of 256.
Image positionPhoto(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap->setPixel(
          x, y,
          {static_cast<std::uint8_t>((x / 256) * 16 + y / 256), static_cast<std::uint8_t>(y % 256),
           static_cast<std::uint8_t>(x % 256), 255});
    }
  }
  return Image(bitmap, 1);
}

// Where in the photo a cut came from, read from its first pixel, and its size.
Rect cutOf(const Image& cut) {
  const PixelBGRA first = cut.bitmap()->pixel(0, 0);
  const int x = (first.b / 16) * 256 + first.r;
  const int y = (first.b % 16) * 256 + first.g;
  return Rect(x, y, cut.pixelWidth(), cut.pixelHeight());
}

class ScanPhotoCropViewTest : public ScanScreenTest {
 protected:
  // The crop screen over the whole window, for a photo and its frame offset.
  void showCrop(const Image& photo, Point offset) {
    ScanPhotoCropModel::Environment environment{Files::live(), analytics_,
                                                [this] { ++dismissals_; }};
    auto controller = std::make_shared<UIHostingController>(ui::View(ScanPhotoCropView{
        photo, offset,
        [this](const ImageAttachment& attachment) { attachments_.push_back(attachment); },
        environment}));
    controller->setSafeAreaRegions(UISafeAreaRegions{0});
    controller_ = controller;
    show(controller);
  }

  // Presses Done and reads the stored cut.
  std::optional<Rect> done() {
    TouchDriver touches(window_);
    touches.tap(ui::findIdentifier(controller_->graph(), "crop-done")->frame.center());
    settle();
    if (attachments_.empty()) return std::nullopt;
    const Image cut = Image::decode(
        FileManager::readData(rootPath(Directory::documents) / attachments_.back().path.file));
    return cutOf(cut);
  }

  std::shared_ptr<UIHostingController> controller_;
  std::vector<ImageAttachment> attachments_;
  int dismissals_ = 0;
};

TEST_F(ScanPhotoCropViewTest, DragsMoveAndResizeTheFrameThatDoneCuts) {
  // A captured photo fills the screen: its points are the window's. The
  // frame starts at (70, 247, 250, 200), 75 points above the middle.
  struct Case {
    const char* what;
    Point from;
    Point to;
    Rect expected;
  };
  const Case cases[] = {
      {"untouched", {0, 0}, {0, 0}, {70, 247, 250, 200}},
      {"bottom-right corner past the top-left one: 70 x 70 from the fixed corner",
       {320, 447},
       {0, 0},
       {70, 247, 70, 70}},
      {"top-left corner from just outside the frame", {50, 230}, {20, 190}, {40, 207, 280, 240}},
      {"top-left corner past the screen's edge: cut there",
       {70, 247},
       {-30, 247},
       {0, 247, 320, 200}},
      {"moved past the right edge: stops there, same size",
       {195, 347},
       {495, 357},
       {140, 257, 250, 200}},
      {"from outside, far from every corner: nothing", {20, 700}, {200, 800}, {70, 247, 250, 200}},
  };
  for (const Case& c : cases) {
    attachments_.clear();
    showCrop(positionPhoto(390, 844), {0, -75});
    if (!(c.from == c.to)) TouchDriver(window_).dragAndHold(c.from, c.to);
    settle();
    const auto cut = done();
    ASSERT_TRUE(cut.has_value()) << c.what;
    EXPECT_EQ(*cut, c.expected) << c.what;
    EXPECT_EQ(dismissals_, 1) << c.what;
    dismissals_ = 0;
  }
}

TEST_F(ScanPhotoCropViewTest, AnImportedLandscapePhotoIsLetterboxedAndCutInItsOwnPixels) {
  // 800 x 600 shown 390 x 292.5 from y 275.75; the frame starts centred on
  // it at (70, 46.25) and a drag down stops at its bottom edge.
  showCrop(positionPhoto(800, 600), {0, 0});
  const Image image = snapshot("scan_crop_imported_light.png");
  const Color background =
      AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::light);
  EXPECT_TRUE(colorNear(colorAt(image, 195, 100), background, 0.02)) << "bar above";
  EXPECT_TRUE(colorNear(colorAt(image, 10, 600), background, 0.02)) << "bar below";
  TouchDriver(window_).dragAndHold({195, 422}, {195, 622});
  settle();
  const auto cut = done();
  ASSERT_TRUE(cut.has_value());
  const double s = 800 / 390.0;
  EXPECT_NEAR(cut->minX(), s * 70, 1);
  EXPECT_NEAR(cut->minY(), s * 92.5, 1);
  EXPECT_NEAR(cut->width(), s * 250, 2);
  EXPECT_NEAR(cut->height(), s * 200, 2);
}

TEST_F(ScanPhotoCropViewTest, RetakeDismissesWithoutAnAttachment) {
  showCrop(positionPhoto(390, 844), {0, -75});
  TouchDriver(window_).tap(ui::findIdentifier(controller_->graph(), "crop-retake")->frame.center());
  settle();
  EXPECT_EQ(dismissals_, 1);
  EXPECT_TRUE(attachments_.empty());
  EXPECT_EQ(eventNames(*analytics_), std::vector<std::string>{"Scan Image Retake Pressed"});
}

}  // namespace
}  // namespace tz::testing
