/*
 * Checks that the home scene builds nothing for the scan tab, and looks up no camera, until that
 * tab is shown. The scan tab's model factories count each call in `DeviceCounts`. The capture
 * factory also builds a `Camera` over a provider that counts its look-ups and returns one fake
 * device. It keeps that camera in `camera_`, so `settleAll` and `TearDown` can wait on its session
 * queue along with the store's file work and the main queue.
 */
#include <gtest/gtest.h>

#include <memory>

#include "home_chat_fixture.h"
#include "media/fake_capture_device.h"
#include "render/view_snapshot.h"
#include "scan/capture/camera.h"
#include "scan/scene/scan_scene_view.h"
#include "shell/home/home_scene.h"
#include "swiftui/hosting_controller.h"

namespace tz {
namespace {

// Counts what the scan tab makes: its camera's device look-ups and its
// capture and song search models.
struct DeviceCounts {
  int deviceLookups = 0;
  int captureModels = 0;
  int songModels = 0;
};

class HomeSceneDevicesTest : public testing::HomeChatTest {
 protected:
  void TearDown() override {
    // A camera exists only once the scan tab made its capture model; its session queue is drained
    // before the base tears down.
    if (camera_) camera_->sessionQueue().waitUntilIdle();
    HomeChatTest::TearDown();
  }

  std::shared_ptr<UIViewController> scanTab() {
    auto services = std::make_shared<ScanSceneServices>();
    services->makeCaptureModel = [this] {
      ++counts_.captureModels;
      // Each device look-up is counted and returns one fake device.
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
    // The scene's step reports completion at once, with `true`.
    services->scene = {[](std::function<void(bool)> done) { done(true); }, {}};
    services->picker = ScanModePickerModel::Services::live(settings_, nullptr);
    services->analytics = analytics_;
    return std::make_shared<UIHostingController>(
        ui::View(ScanSceneView{[](const Chat&) {}, services}));
  }

  std::shared_ptr<HomeScene> makeScene() {
    return HomeChatTest::makeScene([this] { return scanTab(); });
  }

  // Camera work and file work may each post to the main queue, so the loop repeats until
  // `runUntilIdle` reports that it ran nothing.
  void settleAll() {
    do {
      history_->waitForFileWork();
      if (camera_) camera_->sessionQueue().waitUntilIdle();
      settle();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  std::shared_ptr<Camera> camera_;
  DeviceCounts counts_;
};

TEST_F(HomeSceneDevicesTest, TheChatTabOpensWithoutTouchingTheScanTabsDevices) {
  auto scene = makeScene();
  showInKeyWindow(scene);
  settleAll();
  // Drawing the window proves the scene was laid out and rendered with the chat tab showing.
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
