#include "scan/crop_view/scan_photo_crop_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../scene/scan_screen_fixture.h"
#include "app/resources/asset_symbols.h"
#include "foundation/diagnostics.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "scan/capture/camera.h"
#include "scan/capture/scan_capture_view_model.h"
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
    ScanPhotoCropModel::Services services{Files::live(), analytics_, [this] { ++dismissals_; }, {}};
    auto controller = std::make_shared<UIHostingController>(ui::View(ScanPhotoCropView{
        photo, offset,
        [this](const ImageAttachment& attachment) { attachments_.push_back(attachment); },
        services}));
    controller->setSafeAreaRegions(UISafeAreaRegions{0});
    controller_ = controller;
    if (window_) {
      window_->setRootViewController(controller);
      window_->layoutIfNeeded();
    } else {
      show(controller);
    }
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

// Runs the desktop's event loop (and with it the main queue) until `done`
// holds; false when it does not within a few seconds.
bool runUntil(const std::function<bool()>& done) {
  for (int turn = 0; turn < 400 && !done(); ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
  }
  return done();
}

QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

void sendMouse(QWindow& window, QEvent::Type type, Point point) {
  const QPointF position(point.x, point.y);
  QMouseEvent event(type, position, window.mapToGlobal(position),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

void turns(int count) {
  for (int turn = 0; turn < count; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// The mouse down at `from`, moved in steps to `to`, resting there, up.
void mouseDrag(QWindow& window, Point from, Point to) {
  sendMouse(window, QEvent::MouseButtonPress, from);
  turns(3);
  for (int step = 1; step <= 8; ++step) {
    sendMouse(window, QEvent::MouseMove,
              {from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
    turns(2);
  }
  sendMouse(window, QEvent::MouseButtonRelease, to);
  turns(3);
}

// A photo from the file camera of $TEZMO_CAMERA_SOURCE, cut to the screen by
// the capture model, cropped in a real desktop window with the mouse: the
// bottom-right corner dragged in by 50 x 40 points, then Done.
TEST_F(ScanPhotoCropViewTest, TheMouseCropsAFileCameraPhotoInTheDesktopWindow) {
  const auto page = folder_ / "page.png";
  FileManager::writeAtomically(page, positionPhoto(390, 844).pngData());
  setenv("TEZMO_CAMERA_SOURCE", page.c_str(), 1);
  auto camera = std::make_shared<Camera>();
  unsetenv("TEZMO_CAMERA_SOURCE");
  auto capture = ScanCaptureViewModel::make(
      camera, {UserDefaults::inMemory(), analytics_, [] { return Date::fromReferenceDate(1); },
               [] {
                 return Size{390, 844};
               }});
  // The desktop window first: it puts the main queue on the real clock.
  show(std::make_shared<UIViewController>());
  // Every frame is also checked against the window drawn afresh.
  WindowHostOptions options{"scan crop", {390, 844}};
  options.redrawCheck = true;
  WindowHost host(window_, options);
  clearRecordedMisuse();
  host.show();
  QWindow* surface = hostWindow("scan crop");
  ASSERT_NE(surface, nullptr);

  std::optional<Image> photo;
  auto events = capture->events().sink([&photo](const ScanCaptureViewModel::Event& event) {
    photo = event.image;
    MainQueue::shared().stop();
  });
  camera->selectDevice();
  ASSERT_NE(camera->captureDevice(), nullptr) << "the file camera";
  camera->configure();
  camera->start();
  camera->sessionQueue().waitUntilIdle();
  capture->takePhoto(ScanMode::homework);
  MainQueue::shared().runFor(20);
  ASSERT_TRUE(photo.has_value()) << "the file camera's photo";
  camera->stop();
  camera->sessionQueue().waitUntilIdle();

  showCrop(*photo, {0, -75});
  turns(5);
  mouseDrag(*surface, {320, 447}, {270, 407});
  const Point doneButton = ui::findIdentifier(controller_->graph(), "crop-done")->frame.center();
  sendMouse(*surface, QEvent::MouseButtonPress, doneButton);
  turns(3);
  sendMouse(*surface, QEvent::MouseButtonRelease, doneButton);
  ASSERT_TRUE(runUntil([&] { return !attachments_.empty(); })) << "Done stored the cut";
  const Image cut = Image::decode(
      FileManager::readData(rootPath(Directory::documents) / attachments_.back().path.file));
  EXPECT_EQ(cutOf(cut), Rect(70, 247, 200, 160));
  EXPECT_EQ(dismissals_, 1);
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "the dragged corner is drawn where it is";
  clearRecordedMisuse();
  host.close();
}

}  // namespace
}  // namespace tz::testing
