#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dispatch/main_queue.h"
#include "foundation/diagnostics.h"
#include "graphics/text_measurer.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {

// A clean main queue on the virtual clock, the default screen, a text
// measurer whose widths are easy to compute by hand (each character is half
// the point size wide, a line is the point size high) and URLs recorded.
class UIKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    clearRecordedMisuse();
    setTextMeasurer(std::make_shared<FixedTextMeasurer>(0.5, 1.0));
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    setTextMeasurer(nullptr);
    UIApplication::shared().reset();
  }

  // A key window on the screen showing `root`.
  std::shared_ptr<UIWindow> showInWindow(const std::shared_ptr<UIViewController>& root) {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
  }

  MainQueueTestScope queue_;
};

inline void expectFrame(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6) << what;
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6) << what;
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6) << what;
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6) << what;
}

}  // namespace tz::testing
