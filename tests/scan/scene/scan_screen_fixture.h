#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/haptics/haptics.h"
#include "app/resources/app_image_drawing.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/settings/app_settings.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/user_defaults.h"
#include "graphics/bitmap.h"
#include "graphics/named_images.h"
#include "graphics/text_measurer.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/application.h"
#include "uikit/feedback_generator.h"
#include "uikit/screen.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz::testing {

// Draws the app's own icons and symbols, as the app does.
inline std::optional<Image> appIconResolver(const NamedImageRequest& request) {
  return drawAppImage(request);
}

// A photo of `width` x `height` points: four coloured quarters (red, green,
// blue, yellow from the top left, clockwise), so where a cut came from can
// be read from its corners.
inline Image quarteredPhoto(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      PixelBGRA pixel{0, 0, 255, 255};                   // red
      if (right && !bottom) pixel = {0, 200, 0, 255};    // green
      if (right && bottom) pixel = {255, 0, 0, 255};     // blue
      if (!right && bottom) pixel = {0, 220, 255, 255};  // yellow
      bitmap->setPixel(x, y, pixel);
    }
  }
  return Image(bitmap, 1);
}

// A photo of one colour.
inline Image uniformPhoto(int width, int height, PixelBGRA pixel) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, pixel);
  }
  return Image(bitmap, 1);
}

// A clean main queue on the virtual clock, the real text measurer, the
// app's icons, a data folder of its own and the app's haptics with
// vibration on (played haptics land in HapticLog).
class ScanScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
    setDataRootOverride(folder_.path());
    setNamedImageResolver(appIconResolver);
    settings_->vibrationOn = true;
    haptics_ = std::make_shared<Haptics>(settings_);
    setAppHaptics(haptics_);
    HapticLog::shared().clear();
  }
  void TearDown() override {
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports)) << "a window showed a stale picture";
    clearRecordedMisuse();
    MainQueue::shared().runUntilIdle();
    window_.reset();
    windowScene_.reset();
    UIApplication::shared().reset();
    setAppHaptics(nullptr);
    HapticLog::shared().clear();
    setNamedImageResolver(nullptr);
    setDataRootOverride(std::nullopt);
  }

  // Shows `root` in the key window of a foreground scene, 390 x 844 points.
  void show(const std::shared_ptr<UIViewController>& root,
            UserInterfaceStyle style = UserInterfaceStyle::light) {
    windowScene_ = std::make_shared<UIWindowScene>();
    windowScene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(windowScene_);
    window_ = std::make_shared<UIWindow>(windowScene_);
    window_->setOverrideUserInterfaceStyle(style);
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    settle();
  }

  // Runs the main queue until nothing is due, with the window laid out.
  void settle() {
    MainQueue::shared().runUntilIdle();
    if (window_) window_->layoutIfNeeded();
    MainQueue::shared().runUntilIdle();
  }

  // The window's picture at 2 pixels a point, kept in $TEZMO_SNAPSHOT_DIR
  // under `name` when that is set.
  Image snapshot(const std::string& name) {
    window_->layoutIfNeeded();
    const Data png = renderViewToPNG(*window_, 2);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
    }
    return Image::decode(png, 2);
  }

  static std::vector<std::string> eventNames(const HistoryAnalytics& analytics) {
    std::vector<std::string> names;
    for (const auto& event : analytics.events()) {
      if (event.asPlain()) names.push_back(event.asPlain()->name);
    }
    return names;
  }

  MainQueueTestScope queue_;
  TemporaryFolder folder_;
  std::shared_ptr<AppSettings> settings_ = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::shared_ptr<Haptics> haptics_;
  std::shared_ptr<HistoryAnalytics> analytics_ =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::shared_ptr<UIWindowScene> windowScene_;
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz::testing
