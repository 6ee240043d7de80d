/*
 * Tests how the settings page is reached through the application's URL opener, and what the page's
 * toggles do. SetUp installs a SettingsPageURLOpener as the application's opener. It wraps a
 * recording opener, a permission center stored in a temporary folder, and the shared application.
 * The page is presented on the root controller of a foreground key window. The open helper sends a
 * URL through UIApplication, then drains the main queue and advances it by 1, so both presentation
 * and completion have happened before the test looks at the results.
 */
#include "system/permission_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "temporary_folder.h"
#include "uikit/button.h"
#include "uikit/touch_driver.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class PermissionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text measurer is installed before any view is built, and TearDown removes it again.
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    // Resetting first clears any opener, scenes or other state left by an earlier test.
    UIApplication::shared().reset();
    // This center has no prompter, so the tests set answers directly with setStatus or by tapping.
    center_ = std::make_shared<PermissionCenter>(folder_ / "permissions.json");
    inner_ = std::make_shared<RecordingURLOpener>();
    UIApplication::shared().setURLOpener(
        std::make_shared<SettingsPageURLOpener>(inner_, center_, UIApplication::shared()));
    root_ = std::make_shared<UIViewController>();
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    window_ = std::make_shared<UIWindow>(scene_);
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  // Any page still shown is dismissed without animation, and queued work is run before the
  // application is reset. Work left in the queue would otherwise run against the reset state.
  void TearDown() override {
    if (root_->presentedViewController()) root_->dismiss(false);
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
  }

  // The results are returned as a vector, so a test sees both how many times the completion ran
  // and with what. The vector is empty if the completion has not run by the time the queue is
  // idle. `text` must parse as a URL, because the parse result is dereferenced unchecked.
  std::vector<bool> open(const std::string& text) {
    std::vector<bool> results;
    UIApplication::shared().open(*URL::parse(text), {},
                                 [&results](bool opened) { results.push_back(opened); });
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
    return results;
  }

  // As the first member, the queue scope is constructed before the other members and destroyed
  // after them.
  MainQueueTestScope queue_;
  TemporaryFolder folder_;
  std::shared_ptr<PermissionCenter> center_;
  std::shared_ptr<RecordingURLOpener> inner_;
  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(PermissionSettingsTest, TheSettingsURLShowsThePageAndOtherURLsPassThrough) {
  // An ordinary link goes to the wrapped opener, reports success and presents nothing.
  EXPECT_EQ(open("https://example.com/terms"), std::vector<bool>{true});
  ASSERT_EQ(inner_->opened.size(), 1u);
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  EXPECT_TRUE(UIApplication::shared().canOpenURL(*URL::parse(UIApplicationOpenSettingsURLString)));
  EXPECT_EQ(open(UIApplicationOpenSettingsURLString), std::vector<bool>{true});
  // The count is still 1: the settings URL is handled without being forwarded to the wrapped
  // opener.
  EXPECT_EQ(inner_->opened.size(), 1u);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<PermissionSettingsController>(root_->presentedViewController()));
}

TEST_F(PermissionSettingsTest, TappingARowSwitchesTheAnswerInTheCentre) {
  // The microphone is set to denied before the page opens, so its row starts as "Off". The camera
  // is never set, so it reads "Not asked".
  center_->setStatus(PermissionKind::microphone, PermissionStatus::denied);
  open(UIApplicationOpenSettingsURLString);
  auto page =
      std::dynamic_pointer_cast<PermissionSettingsController>(root_->presentedViewController());
  ASSERT_TRUE(page);
  // Laying out again gives the page's toggles the frames the touch driver needs to hit them.
  window_->layoutIfNeeded();
  auto microphone = page->toggle(PermissionKind::microphone);
  auto camera = page->toggle(PermissionKind::camera);
  ASSERT_TRUE(microphone && camera);
  EXPECT_EQ(microphone->title(UIControlState::normal()), "Off");
  EXPECT_EQ(camera->title(UIControlState::normal()), "Not asked");

  TouchDriver driver(window_);
  // One tap moves the microphone from denied to authorized. The result is read only after the
  // queue has drained.
  EXPECT_TRUE(driver.tap(std::static_pointer_cast<UIView>(microphone)));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(center_->status(PermissionKind::microphone), PermissionStatus::authorized);
  EXPECT_EQ(microphone->title(UIControlState::normal()), "On");
  // A kind that was never asked also becomes authorized with a single tap.
  EXPECT_TRUE(driver.tap(std::static_pointer_cast<UIView>(camera)));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(center_->status(PermissionKind::camera), PermissionStatus::authorized);

  // A change made elsewhere shows on the open page.
  center_->setStatus(PermissionKind::camera, PermissionStatus::denied);
  // The page picks up changes from the center only once queued work has run.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(camera->title(UIControlState::normal()), "Off");
}

}  // namespace
}  // namespace tz
