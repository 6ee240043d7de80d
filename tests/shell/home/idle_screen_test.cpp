// A home screen nobody touches comes to rest: nothing falls due within the
// next frame, no animation runs and nothing asks to be drawn again.

#include <gtest/gtest.h>

#include <memory>

#include "app/analytics/analytics.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "home_test_support.h"
#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "shell/startup/window_settling.h"
#include "swiftui/hosting_controller.h"
#include "temporary_folder.h"
#include "uikit/animation.h"

namespace tz {
namespace {

class IdleScreenTest : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    setDataRootOverride(root_.path());
    ChatHistory::Environment environment;
    environment.files = Files::live();
    environment.defaults = UserDefaults::inMemory();
    environment.date = [] { return Date::fromReferenceDate(100); };
    history_ = std::make_shared<ChatHistory>(FilePath::chatMetas(), environment);
  }
  void TearDown() override {
    history_->waitForFileWork();
    HomeTest::TearDown();
    setDataRootOverride(std::nullopt);
  }

  // The home chat as the app shows it, over this test's data folder.
  std::shared_ptr<UIViewController> chatTab() {
    auto screen = std::make_shared<ChatScreenServices>();
    screen->analytics = analytics_;
    screen->history = history_;
    screen->viewModel.analytics = analytics_;
    screen->viewModel.history = history_;
    HomeChatServices services{analytics_, history_,
                              [screen] {
                                return ChatViewModel::make(Chat::make([] { return Date::now(); }),
                                                           screen->viewModel);
                              },
                              screen};
    return std::make_shared<UIHostingController>(ui::View(HomeChatSceneView{[] {}, services}));
  }

  std::shared_ptr<HomeScene> makeScene() {
    RemoteSettings remote;
    remote.startTab = HomeTab::chat;
    HomeScreens screens;
    screens.chatTab = [this](std::function<void()>) { return chatTab(); };
    screens.scanTab = [](std::function<void(Chat)>) {
      return std::make_shared<UIViewController>();
    };
    screens.settingsTab = [] { return std::make_shared<UIViewController>(); };
    return std::make_shared<HomeScene>(
        std::move(screens),
        HomeSceneServices{analytics_, RemoteSettingsClient<RemoteSettings>::constant(remote)});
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

  testing::TemporaryFolder root_;
  std::shared_ptr<Analytics> analytics_ = std::make_shared<Analytics>(
      UserDefaults::inMemory(), std::vector<std::shared_ptr<AnalyticsDrain>>{});
  std::shared_ptr<ChatHistory> history_;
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
