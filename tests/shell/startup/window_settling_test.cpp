/*
 * Tests settleWindow, which runs the main queue's work for a laid-out window until the screen
 * rests. Animations and the short delays they set off run to their end, while work due far later
 * is left queued. Work that keeps rescheduling itself stops after WindowSettling::kLongest. An
 * optional function passed to settleWindow waits for background work, and what that work posts to
 * the main queue runs before settling returns.
 */
#include "shell/startup/window_settling.h"

#include <gtest/gtest.h>

#include <memory>

#include "dispatch/main_queue.h"
#include "dispatch/serial_queue.h"
#include "uikit/animation.h"
#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {
namespace {

class WindowSettlingTest : public ::testing::Test {
 protected:
  // The view is added and the window laid out before each test, so settling starts from a laid-out
  // tree.
  WindowSettlingTest() {
    window->addSubview(view);
    window->layoutIfNeeded();
  }

  MainQueueTestScope scope;
  MainQueue& queue = MainQueue::shared();
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect{0, 0, 390, 844});
  std::shared_ptr<UIView> view = std::make_shared<UIView>(Rect{0, 0, 100, 100});
};

// A view animation and the work it sets off end; work due later waits.
TEST_F(WindowSettlingTest, RunsAnimationsAndShortDelaysToTheirEndButNotLaterWork) {
  bool finished = false;
  int delayed = 0;
  bool polled = false;
  UIView::animate(
      0.4, [&] { view->setAlpha(0.2); },
      [&](bool) {
        finished = true;
        // A 0.03 delay after the animation counts as part of settling; the 30-unit job below does
        // not.
        queue.asyncAfter(0.03, [&] { ++delayed; });
      });
  queue.asyncAfter(30, [&] { polled = true; });
  const double start = queue.now();

  settleWindow(*window);

  EXPECT_TRUE(finished);
  EXPECT_EQ(delayed, 1);
  EXPECT_FALSE(polled);
  EXPECT_EQ(animation::runningCount(), 0u);
  EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.2);
  // 0.4 for the animation plus 0.03 for its follow-up is about 0.43, under 0.5.
  EXPECT_LT(queue.now() - start, 0.5);
}

// Work that keeps falling due (an endless animation) stops after kLongest.
TEST_F(WindowSettlingTest, AScreenThatNeverRestsStopsAfterTheLongestTime) {
  int frames = 0;
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [&, weak = std::weak_ptr(tick)] {
    ++frames;
    if (auto next = weak.lock()) queue.asyncAfter(WindowSettling::kFrame, *next);
  };
  queue.async(*tick);
  const double start = queue.now();

  settleWindow(*window);

  // Settling should stop within one frame of kLongest.
  EXPECT_NEAR(queue.now() - start, WindowSettling::kLongest, WindowSettling::kFrame);
  EXPECT_GT(frames, 100);
}

// What a worker answers after the wait is run before settling ends.
TEST_F(WindowSettlingTest, WaitsForTheBackgroundWorkItIsGiven) {
  SerialQueue files("files");
  bool answered = false;
  files.async([&] { queue.async([&] { answered = true; }); });
  // The wait lets the serial queue's job post to the main queue, and settling then runs that post.
  settleWindow(*window, [&] { files.waitUntilIdle(); });
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace tz
