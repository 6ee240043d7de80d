// A home screen nobody touches comes to rest: nothing falls due within the
// next frame, no animation runs and nothing asks to be drawn again.

#include <gtest/gtest.h>

#include <memory>

#include "home_chat_fixture.h"
#include "shell/home/home_scene.h"
#include "shell/startup/window_settling.h"
#include "swiftui/hosting_controller.h"
#include "uikit/animation.h"

namespace tz {
namespace {

class IdleScreenTest : public testing::HomeChatTest {
 protected:
  std::shared_ptr<HomeScene> makeScene() {
    return HomeChatTest::makeScene([] { return std::make_shared<UIViewController>(); });
  }

  void settleWindow() {
    tz::settleWindow(*window_, [this] { history_->waitForFileWork(); });
  }

  // Nothing due within a frame, no animation, and a frame later nothing
  // to draw again.
  void expectAtRest(const char* what) {
    SCOPED_TRACE(what);
    MainQueue& queue = MainQueue::shared();
    const auto next = queue.nextDueTime();
    if (next) {
      EXPECT_GT(*next - queue.now(), WindowSettling::kFrame) << "work due in a frame";
    }
    EXPECT_EQ(animation::runningCount(), 0u);
    window_->takeDirtyRects();
    window_->takeContentMoves();
    queue.advance(WindowSettling::kFrame);
    window_->layoutIfNeeded();
    EXPECT_TRUE(window_->dirtyRects().empty()) << "drawn again while nothing changed";
    EXPECT_TRUE(window_->contentMoves().empty());
  }
};

TEST_F(IdleScreenTest, TheHomeChatComesToRestAndStaysThere) {
  auto scene = makeScene();
  showInKeyWindow(scene);
  settleWindow();
  ASSERT_FALSE(window_->subviews().empty());
  expectAtRest("the home chat, first shown");

  // Away to another tab and back: at rest again each time.
  scene->tabsController()->selectTabWithID("settings", false);
  settleWindow();
  expectAtRest("the settings tab");
  scene->tabsController()->selectTabWithID("chat", false);
  settleWindow();
  expectAtRest("the home chat, shown again");
}

}  // namespace
}  // namespace tz
