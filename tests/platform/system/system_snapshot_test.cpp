#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/file_manager.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "system/activity_view_controller.h"
#include "system/alert_permission_prompter.h"
#include "uikit/alert_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

const Color kScreen = Color::fromRGB(0xA5D6A7);  // light, so text shows as dark

Image snapshot(UIWindow& window, const char* name) {
  window.layoutIfNeeded();
  const Data png = renderViewToPNG(window, 2);
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  return Image::decode(png, 2);
}

class SystemSnapshotTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    root_ = std::make_shared<UIViewController>();
    root_->view()->setBackgroundColor(kScreen);
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void present(const std::shared_ptr<UIViewController>& controller) {
    root_->present(controller, false);
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
  }
  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(SystemSnapshotTest, TheShareSheetListsWhatTheDesktopCanDo) {
  auto sheet = std::make_shared<UIActivityViewController>(
      std::vector<ActivityItem>{std::string("The answer is 42.")});
  present(sheet);
  const Image image = snapshot(*window_, "share_sheet.png");
  const Rect sheetFrame = sheet->view()->convertRectTo(sheet->view()->bounds(), window_.get());
  ASSERT_GT(sheetFrame.height(), 100);
  // The screen still shows above the sheet; the sheet is the page colour.
  EXPECT_GT(colorAt(image, 20, 30).green(), colorAt(image, 20, 30).red());
  EXPECT_FALSE(colorNear(colorAt(image, 10, sheetFrame.minY() + 10), kScreen, 0.1));
  int buttons = 0;
  for (const auto& view : sheet->view()->subviews().front()->subviews()) {
    if (view->accessibilityIdentifier.empty()) continue;
    ++buttons;
    const Rect frame = view->convertRectTo(view->bounds(), window_.get());
    EXPECT_GT(darkPixels(image, frame, 0.75), 5) << view->accessibilityIdentifier;
  }
  EXPECT_GE(buttons, 3);  // copy, save, cancel at least
}

TEST_F(SystemSnapshotTest, ThePermissionAlertAsksOverTheScreen) {
  const Rect middle{40, 300, 310, 244};
  EXPECT_EQ(darkPixels(snapshot(*window_, "permission_alert_before.png"), middle, 0.5), 0);
  auto alert =
      AlertPermissionPrompter::makeAlert(PermissionKind::camera, [](std::optional<bool>) {});
  present(alert);
  const Image image = snapshot(*window_, "permission_alert.png");
  EXPECT_GT(darkPixels(image, middle, 0.5), 100);  // the title and message are drawn
}

}  // namespace
}  // namespace tz::testing
