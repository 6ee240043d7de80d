#include "shell/app/save_failure_notice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "save_failure_fixture.h"
#include "shell/app/app_scene_view.h"
#include "swiftui/hosting_controller.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

using testing::chatWith;

// The app's scene in the window, over a white home screen, following the
// failed saves of the fixture's disk.
class SaveFailureNoticeTest : public testing::SaveFailureTest {
 protected:
  void SetUp() override {
    SaveFailureTest::SetUp();
    settings_->onboard = true;
    AppSceneView scene;
    scene.makeModel = [this] {
      return std::make_shared<AppSceneViewModel>(settings_, UIApplication::shared(), failures);
    };
    scene.makeHome = [] {
      auto home = std::make_shared<UIViewController>();
      home->view()->setBackgroundColor(Color::white());
      return home;
    };
    scene.makeOnboarding = [] { return ui::Text("onboarding"); };
    host_ = std::make_shared<UIHostingController>(ui::View(scene));
    showInKeyWindow(host_);
  }

  // Points of the window drawn in the notice's red: in the band above the
  // safe area, and below it.
  std::pair<int, int> redPoints() {
    settleAll();
    const Image drawn = renderViewToImage(*window_, 1);
    const double top = window_->safeAreaInsets().top;
    const Color red = systemRedColor();
    auto count = [&](double minY, double maxY) {
      int points = 0;
      for (double y = minY; y < maxY; y += 1) {
        for (double x = 0; x < 390; x += 1) {
          const Color c = testing::colorAt(drawn, x, y);
          points += std::abs(c.red() - red.red()) < 0.2 &&
                    std::abs(c.green() - red.green()) < 0.2 &&
                    std::abs(c.blue() - red.blue()) < 0.2;
        }
      }
      return points;
    };
    return {count(0, top), count(top, 844)};
  }

  // The notice in the window's views, if there is one.
  std::shared_ptr<SaveFailureNoticeView> notice() const {
    std::vector<std::shared_ptr<UIView>> views{window_};
    while (!views.empty()) {
      auto view = views.back();
      views.pop_back();
      if (auto found = std::dynamic_pointer_cast<SaveFailureNoticeView>(view)) return found;
      for (const auto& subview : view->subviews()) views.push_back(subview);
    }
    return nullptr;
  }

  std::shared_ptr<UIHostingController> host_;
};

// While a save is owed, a red line at the top of the window says so and
// why, above every screen's header and after its alert is gone; it goes once
// the saves went through.
TEST_F(SaveFailureNoticeTest, ShownWhileASaveIsOwedAndGoneOnceSaved) {
  start();
  EXPECT_EQ(redPoints(), std::make_pair(0, 0));

  disk.fill("documents/chat", ENOSPC);
  save(chatWith(1));
  answer("OK");
  const auto [inBand, below] = redPoints();
  EXPECT_GT(inBand, 40) << "the notice is drawn in the band at the top";
  EXPECT_EQ(below, 0) << "and covers nothing below it";
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(notice()->text(), "Not saved: no space left on the disk");

  disk.makeRoom();
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
  EXPECT_EQ(redPoints(), std::make_pair(0, 0));
  EXPECT_EQ(notice(), nullptr);
}

}  // namespace
}  // namespace tz
