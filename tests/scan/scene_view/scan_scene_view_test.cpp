/*
 * Tests the whole scan tab. It builds the scene's services around a fake capture device and a
 * permission center whose prompts always give one fixed answer. It hosts the scene view in the
 * fixture's window and snapshots what it draws. showScene points each callback the scene can reach
 * at a field of this test, so a test can read settings opens and chats made, and can set the photo
 * answers in advance.
 */
#include "scan/scene_view/scan_scene_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/permissions/permission_requests.h"
#include "media/fake_capture_device.h"
#include "scan/camera/camera.h"
#include "scan/picker_view/scan_mode_picker_view.h"
#include "scan_screen_fixture.h"
#include "swiftui/hosting_controller.h"
#include "uikit/touch_driver.h"

namespace tz::testing {
namespace {

class ScanSceneViewTest : public ScanScreenTest {
 protected:
  // The scan tab over a fake camera, its permission prompts answered `allow`.
  void showScene(bool allow, UserInterfaceStyle style = UserInterfaceStyle::light) {
    // Permission answers are stored in a file inside the fixture's temporary folder, so each test
    // starts with nothing recorded.
    center_ = std::make_shared<PermissionCenter>(folder_ / "permissions.json",
                                                 std::make_shared<FixedPermissionPrompter>(allow));
    auto services = std::make_shared<ScanSceneServices>();
    const auto analytics = analytics_;
    const auto device = device_;
    // analytics and device are captured by value. camera_ is only created when the scene asks for
    // its capture model, and showScene depends on that before it waits on the camera's session
    // queue. The clock and screen size are fixed so that runs repeat.
    services->makeCaptureModel = [this, analytics, device] {
      camera_ = std::make_shared<Camera>(CaptureDeviceProvider::constant({device}));
      return ScanCaptureViewModel::make(
          camera_, {UserDefaults::inMemory(), analytics, [] { return Date::fromReferenceDate(9); },
                    [] {
                      return Size{390, 844};
                    }});
    };
    PermissionRequests requests({center_, [analytics] { return analytics; }, [] { return false; }});
    // The scene's camera request goes through PermissionRequests, so the prompter's fixed answer
    // decides between the live camera and the no-access face.
    services->scene = {[requests](std::function<void(bool)> done) {
      requests.requestCaptureAccess(CaptureMediaType::video, std::move(done));
    }};
    services->picker = ScanModePickerModel::Environment::live(settings_, haptics_);
    services->capture.analytics = analytics_;
    // Photo access and picking answer at once from photoStatus_ and pickedPhoto_.
    services->capture.requestPhotoLibraryAccess = [this](auto done) { done(photoStatus_); };
    services->capture.pickPhoto = [this](auto done) { done(pickedPhoto_); };
    services->capture.presentAlert = [](std::shared_ptr<UIViewController> alert) {
      presentOnTopForTests(alert);
    };
    // Both the capture route and the scene route count into the same settingsOpened_.
    services->capture.openAppSettings = [this] { ++settingsOpened_; };
    services->files = Files::live();
    services->analytics = analytics_;
    services->topViewController = [this] { return topmost(); };
    services->openAppSettings = [this] { ++settingsOpened_; };
    root_ = std::make_shared<UIHostingController>(
        ui::View(ScanSceneView{[this](const Chat& chat) { chats_.push_back(chat); }, services}));
    show(root_, style);
    // The capture session starts on its own queue. Waiting for that queue and then settling lets
    // its results reach the main queue before the test checks anything.
    camera_->sessionQueue().waitUntilIdle();
    settle();
  }

  // Follows presented controllers down from root_ and returns the last one. It returns root_ when
  // nothing is presented, and null before showScene.
  std::shared_ptr<UIViewController> topmost() {
    std::shared_ptr<UIViewController> top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
  }
  static void presentOnTopForTests(const std::shared_ptr<UIViewController>&) {}

  std::shared_ptr<FakeCaptureDevice> device_ = std::make_shared<FakeCaptureDevice>();
  std::shared_ptr<PermissionCenter> center_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<UIHostingController> root_;
  PermissionStatus photoStatus_ = PermissionStatus::authorized;
  std::optional<Image> pickedPhoto_;
  int settingsOpened_ = 0;
  std::vector<Chat> chats_;
};

// A snapshot is only written to disk when the snapshot folder variable is set.
TEST_F(ScanSceneViewTest, ShowsTheCameraWithTheHomeworkOverlayAndThePicker) {
  showScene(true);
  EXPECT_TRUE(camera_->session()->isRunning());
  // The quartered photo makes any crop of the frame visible from its corners.
  device_->sendFrame(quarteredPhoto(300, 400));
  settle();
  const Image image = snapshot("scan_scene_homework_light.png");
  (void)image;
}

TEST_F(ScanSceneViewTest, DeniedCameraShowsTheNoAccessFace) {
  showScene(false);
  const Image image = snapshot("scan_scene_no_access_light.png");
  (void)image;
}

}  // namespace
}  // namespace tz::testing
