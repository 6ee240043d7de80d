#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/haptics/haptics.h"
#include "app/settings/app_settings.h"
#include "dispatch/main_queue.h"
#include "foundation/user_defaults.h"
#include "graphics/text_measurer.h"
#include "uikit/application.h"
#include "uikit/feedback_generator.h"
#include "uikit/screen.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

// The virtual clock, the default screen (390 x 844, safe area 47 / 34), the
// real text measurer, recorded URLs, soft assertions and haptics, and the
// app's haptics over in-memory settings.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    opener_ = std::make_shared<RecordingURLOpener>();
    UIApplication::shared().setURLOpener(opener_);
    setTextMeasurer(nullptr);
    settings_ = std::make_shared<AppSettings>(UserDefaults::inMemory());
    setAppHaptics(std::make_shared<Haptics>(settings_));
    HapticLog::shared().clear();
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    window_.reset();
    MainQueue::shared().runUntilIdle();
    setAppHaptics(nullptr);
    UIApplication::shared().reset();
  }

  // A foreground-active scene of the shared application with a key window
  // showing `root`, laid out.
  std::shared_ptr<UIWindow> showInKeyWindow(const std::shared_ptr<UIViewController>& root) {
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    window_ = std::make_shared<UIWindow>(scene_);
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    settle();
    return window_;
  }

  // Runs what is due and lays the window out, until both are done.
  void settle() {
    do {
      if (window_) window_->layoutIfNeeded();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  static int selectionHaptics() {
    int count = 0;
    for (const auto& record : HapticLog::shared().records()) {
      count += record.kind == HapticRecord::Kind::selection ? 1 : 0;
    }
    return count;
  }

  MainQueueTestScope queue_;
  ScopedRecordingTracker tracker_;
  std::shared_ptr<RecordingURLOpener> opener_;
  std::shared_ptr<AppSettings> settings_;
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz::testing
