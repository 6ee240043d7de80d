#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

// A clean main queue on the virtual clock, the default screen (390 x 844,
// safe area 47 top and 34 bottom), text whose width is half the point size
// per character, URLs recorded and soft assertions collected.
class UIKitHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    opener_ = std::make_shared<RecordingURLOpener>();
    UIApplication::shared().setURLOpener(opener_);
    setTextMeasurer(std::make_shared<FixedTextMeasurer>(0.5, 1.0));
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    setTextMeasurer(nullptr);
    UIApplication::shared().reset();
  }

  // A foreground-active scene of the shared application with a key window
  // showing `root`.
  std::shared_ptr<UIWindow> showInKeyWindow(const std::shared_ptr<UIViewController>& root) {
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    auto window = std::make_shared<UIWindow>(scene_);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
  }

  MainQueueTestScope queue_;
  ScopedRecordingTracker tracker_;
  std::shared_ptr<RecordingURLOpener> opener_;
  std::shared_ptr<UIWindowScene> scene_;
};

inline void expectRect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6) << what;
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6) << what;
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6) << what;
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6) << what;
}

}  // namespace tz::testing
