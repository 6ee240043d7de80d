#include <gtest/gtest.h>

#include <memory>

#include "app/analytics/analytics.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "home_test_support.h"
#include "media/fake_capture_device.h"
#include "render/view_snapshot.h"
#include "scan/camera/camera.h"
#include "scan/scene_view/scan_scene_view.h"
#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "swiftui/hosting_controller.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// Counts what the scan tab makes: its camera's device look-ups and its
// capture and song search models.
struct DeviceCounts {
  int deviceLookups = 0;
  int captureModels = 0;
  int songModels = 0;
};

class HomeSceneDevicesTest : public testing::HomeTest {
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
    if (camera_) camera_->sessionQueue().waitUntilIdle();
    HomeTest::TearDown();
    setDataRootOverride(std::nullopt);
  }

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

  std::shared_ptr<UIViewController> scanTab() {
    auto services = std::make_shared<ScanSceneServices>();
    services->makeCaptureModel = [this] {
      ++counts_.captureModels;
      CaptureDeviceProvider provider{[this] {
        ++counts_.deviceLookups;
        return std::vector<std::shared_ptr<CaptureDevice>>{std::make_shared<FakeCaptureDevice>()};
      }};
      camera_ = std::make_shared<Camera>(std::move(provider));
      return ScanCaptureViewModel::make(
          camera_, {UserDefaults::inMemory(), analytics_, [] { return Date::fromReferenceDate(9); },
                    [] {
                      return Size{390, 844};
                    }});
    };
    services->makeSongSearchModel = [this] {
      ++counts_.songModels;
      SongSearchServices song;
      song.stubEnabled = [] { return false; };
      return SongSearchViewModel::make(song);
    };
    services->scene = {[](std::function<void(bool)> done) { done(true); }};
    services->picker = ScanModePickerModel::Environment::live(settings_, nullptr);
    services->analytics = analytics_;
    return std::make_shared<UIHostingController>(
        ui::View(ScanSceneView{[](const Chat&) {}, services}));
  }

  std::shared_ptr<HomeScene> makeScene() {
    RemoteSettings remote;
    remote.startTab = HomeTab::chat;
    HomeScreens screens;
    screens.chatTab = [this](std::function<void()>) { return chatTab(); };
    screens.scanTab = [this](std::function<void(Chat)>) { return scanTab(); };
    screens.settingsTab = [] { return std::make_shared<UIViewController>(); };
    return std::make_shared<HomeScene>(
        std::move(screens),
        HomeSceneServices{analytics_, RemoteSettingsClient<RemoteSettings>::constant(remote)});
  }

  void settleAll() {
    do {
      history_->waitForFileWork();
      if (camera_) camera_->sessionQueue().waitUntilIdle();
      settle();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  testing::TemporaryFolder root_;
  std::shared_ptr<Analytics> analytics_ = std::make_shared<Analytics>(
      UserDefaults::inMemory(), std::vector<std::shared_ptr<AnalyticsDrain>>{});
  std::shared_ptr<ChatHistory> history_;
  std::shared_ptr<Camera> camera_;
  DeviceCounts counts_;
};

TEST_F(HomeSceneDevicesTest, TheChatTabOpensWithoutTouchingTheScanTabsDevices) {
  auto scene = makeScene();
  showInKeyWindow(scene);
  settleAll();
  const Image drawn = renderViewToImage(*window_, 1);
  EXPECT_GT(drawn.size().width, 0);
  EXPECT_EQ(counts_.captureModels, 0);
  EXPECT_EQ(counts_.songModels, 0);
  EXPECT_EQ(counts_.deviceLookups, 0);

  // Shown, the scan tab makes its models once and looks for a camera.
  scene->tabsController()->selectTabWithID("scan", false);
  settleAll();
  EXPECT_EQ(counts_.captureModels, 1);
  EXPECT_EQ(counts_.songModels, 1);
  EXPECT_EQ(counts_.deviceLookups, 1);
}

}  // namespace
}  // namespace tz
