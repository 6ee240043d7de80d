/*
 * Tests how a presented page sheet answers touch drags: it moves between detents, follows the
 * finger, resists above its top detent, dismisses on a drag down unless held, and stops at custom
 * detents. Each test presents a sheet from a root controller through the fixture's present helper.
 * It then feeds touches either through a TouchDriver or straight into the window's touchDown,
 * touchMove and touchUp, advancing the main queue's clock between them. A recording delegate turns
 * each callback into a string, so a case can compare the exact order of events. Expected frames
 * use the phone window's numbers, with medium's top at 422 and large's at 57.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "misuse_channel.h"
#include "uikit/sheet_presentation_controller.h"
#include "uikit/touch_driver.h"
#include "uikit_fixture.h"

namespace tz {

// googletest finds PrintTo in the identifier's namespace, so a failed comparison of identifiers
// prints their raw values.
void PrintTo(const UISheetPresentationController::Detent::Identifier& identifier,
             std::ostream* out) {
  *out << identifier.rawValue;
}

namespace {

using Sheet = UISheetPresentationController;
using Detent = Sheet::Detent;
using Identifier = Detent::Identifier;
using testing::expectFrame;

// Appends one string per callback in the order they arrive; allowDismiss is the answer it gives
// when asked whether the sheet may be dismissed.
class RecordingSheetDelegate : public UISheetPresentationControllerDelegate {
 public:
  void sheetPresentationControllerDidChangeSelectedDetentIdentifier(Sheet& sheet) override {
    // A sheet with no selected identifier records a default-constructed Identifier's raw value
    // rather than failing.
    events.push_back("detent " + sheet.selectedDetentIdentifier.value_or(Identifier{}).rawValue);
  }
  bool presentationControllerShouldDismiss(Sheet&) override {
    events.push_back("should dismiss");
    // Returning false here is what keeps the sheet up in the case where the delegate says no.
    return allowDismiss;
  }
  void presentationControllerWillDismiss(Sheet&) override { events.push_back("will dismiss"); }
  void presentationControllerDidDismiss(Sheet&) override { events.push_back("did dismiss"); }
  void presentationControllerDidAttemptToDismiss(Sheet&) override {
    events.push_back("attempted dismiss");
  }
  std::vector<std::string> events;
  bool allowDismiss = true;
};

// The phone window (390 x 844, 47 points of safe area on top): medium rests
// with its top at 422, large at 57.
class SheetDragTest : public testing::UIKitTest {
 protected:
  // Builds a new root, window and sheet on each call, so table loops can call it once per case;
  // the delegate object is reused, so loops clear its events first. The detents, selection and
  // delegate must be set before present() so that the first layout already uses them.
  void present(std::vector<Detent> detents, std::optional<Identifier> selected = {}) {
    root_ = std::make_shared<UIViewController>();
    window_ = showInWindow(root_);
    sheet_ = std::make_shared<UIViewController>();
    sheet_->modalPresentationStyle = UIModalPresentationStyle::pageSheet;
    auto* settings = sheet_->sheetPresentationController();
    settings->detents = std::move(detents);
    settings->selectedDetentIdentifier = selected;
    settings->prefersGrabberVisible = true;
    settings->delegate = delegate_;
    root_->present(sheet_, false);
    // Draining the queue finishes the presentation, so the sheet rests at its detent before the
    // TouchDriver is made and any touch arrives.
    MainQueue::shared().runUntilIdle();
    driver_ = std::make_unique<TouchDriver>(window_);
  }
  // Only valid after present(), since it dereferences the current sheet's controller.
  Sheet& settings() { return *sheet_->sheetPresentationController(); }

  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UIViewController> sheet_;
  std::shared_ptr<RecordingSheetDelegate> delegate_ = std::make_shared<RecordingSheetDelegate>();
  std::unique_ptr<TouchDriver> driver_;
};

// A sheet dims the window behind it; a full-screen cover does not.
TEST_F(SheetDragTest, ASheetDimsWhatItCovers) {
  present({Detent::medium()});
  auto container = sheet_->view()->superview();
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(container->backgroundColor().has_value());
  EXPECT_EQ(container->backgroundColor()->red(), 0);
  // The container behind the sheet carries the dimming: black at 20 percent alpha.
  EXPECT_DOUBLE_EQ(container->backgroundColor()->alpha(), 0.2);

  sheet_->dismiss(false);
  MainQueue::shared().runUntilIdle();
  auto cover = std::make_shared<UIViewController>();
  cover->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  root_->present(cover, false);
  MainQueue::shared().runUntilIdle();
  auto coverContainer = cover->view()->superview();
  ASSERT_NE(coverContainer, nullptr);
  // Passes when the cover's container has no background colour, or has one with zero alpha.
  EXPECT_FALSE(coverContainer->backgroundColor() && coverContainer->backgroundColor()->alpha() > 0);
}

TEST_F(SheetDragTest, DragMovesTheSheetBetweenItsDetents) {
  struct Case {
    const char* name;
    std::optional<Identifier> start;
    Point from;
    Point to;
    bool quick;
    Identifier rests;
    std::vector<std::string> events;
  };
  // 429 is 7 points below medium's top at 422, inside the grabber's 5-point band at y 5 of the
  // sheet. A drag started there still moves the sheet, even though the grabber takes no touches.
  // The sideways case moves 200 points across and only 10 down.
  const std::vector<Case> cases{
      {"medium up to large",
       {},
       {195, 500},
       {195, 150},
       false,
       Identifier::large,
       {"detent large"}},
      {"by the grabber", {}, {195, 429}, {195, 100}, false, Identifier::large, {"detent large"}},
      {"a little up stays medium", {}, {195, 500}, {195, 440}, false, Identifier::medium, {}},
      {"large down to medium",
       Identifier::large,
       {195, 300},
       {195, 600},
       false,
       Identifier::medium,
       {"detent medium"}},
      {"a short quick flick up",
       {},
       {195, 600},
       {195, 520},
       true,
       Identifier::large,
       {"detent large"}},
      {"sideways does not move it", {}, {100, 600}, {300, 610}, false, Identifier::medium, {}},
  };
  for (const Case& c : cases) {
    delegate_->events.clear();
    present({Detent::medium(), Detent::large()}, c.start);
    // Only the flick is released through drag(); it covers just 80 points, yet it still reaches
    // large. The other cases hold the finger at the end with dragAndHold.
    if (c.quick) {
      driver_->drag(c.from, c.to, 4, 0.05);
    } else {
      driver_->dragAndHold(c.from, c.to);
    }
    // One second of queue time lets the settle animation finish before the resting frame is read.
    MainQueue::shared().advance(1);
    EXPECT_EQ(settings().currentDetent(), c.rests) << c.name;
    // The height is whatever is left below the top: 844 - 57 = 787 for large, 844 - 422 = 422 for
    // medium.
    const double top = c.rests == Identifier::large ? 57 : 422;
    expectFrame(sheet_->view()->frame(), {0, top, 390, 844 - top}, c.name);
    EXPECT_EQ(delegate_->events, c.events) << c.name;
    EXPECT_EQ(root_->presentedViewController(), sheet_) << c.name;
    // Dismissed each time so the next present() starts from an empty presenter.
    root_->dismiss(false);
  }
}

TEST_F(SheetDragTest, SheetFollowsTheFingerAndResistsAboveItsTopDetent) {
  present({Detent::medium(), Detent::large()});
  auto& queue = MainQueue::shared();
  auto touch = window_->touchDown({195, 600}, queue.now());
  // 10 points to start the pan, then 100 more: the top follows by 100.
  for (double y : {590.0, 540.0, 490.0}) {
    queue.advance(0.05);
    window_->touchMove(touch, {195, y}, queue.now());
  }
  // The finger went 110 points up; the first 10 only start the pan, so the top is 422 - 100 = 322
  // and the height is 844 - 322 = 522.
  expectFrame(sheet_->view()->frame(), {0, 322, 390, 522}, "between the detents");
  // 400 points above the large detent's top: it moves far less.
  queue.advance(0.05);
  window_->touchMove(touch, {195, -78}, queue.now());
  const double top = sheet_->view()->frame().minY();
  EXPECT_LT(top, 57);
  // Above large the sheet's top lags the finger: it goes past 57 but by less than 200 points.
  EXPECT_GT(top, 57 - 200);
  queue.advance(0.1);
  // Repeating the last point 0.1 later leaves the finger at rest before it lifts; after the
  // release the sheet settles back on large.
  window_->touchMove(touch, {195, -78}, queue.now());
  window_->touchUp(touch, {195, -78}, queue.now());
  queue.advance(1);
  expectFrame(sheet_->view()->frame(), {0, 57, 390, 787}, "back on large");
}

TEST_F(SheetDragTest, DragDownDismissesUnlessTheSheetMayNotBeDismissed) {
  struct Case {
    const char* name;
    bool modal;
    bool delegateAllows;
    bool dismissed;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases{
      {"free", false, true, true, {"should dismiss", "will dismiss", "did dismiss"}},
      {"modal in presentation", true, true, false, {"attempted dismiss"}},
      {"the delegate says no", false, false, false, {"should dismiss", "attempted dismiss"}},
  };
  for (const Case& c : cases) {
    delegate_->events.clear();
    delegate_->allowDismiss = c.delegateAllows;
    present({Detent::medium(), Detent::large()});
    // Set after present(), so the flag is read while the drag happens, not when the sheet is
    // shown.
    sheet_->setModalInPresentation(c.modal);
    auto& queue = MainQueue::shared();
    auto touch = window_->touchDown({195, 500}, queue.now());
    // Thirty moves of 10 points, 0.02 apart, carry the finger 300 points down from 500.
    for (int step = 1; step <= 30; ++step) {
      queue.advance(0.02);
      window_->touchMove(touch, {195, 500.0 + step * 10}, queue.now());
    }
    // The finger went 300 points down, the sheet's top follows it only when
    // the sheet may go.
    const double top = sheet_->view()->frame().minY();
    if (c.dismissed) {
      // 300 points of finger travel minus the 10 that start the pan puts the top at 422 + 290.
      EXPECT_NEAR(top, 422 + 290, 1e-6) << c.name;
    } else {
      EXPECT_GT(top, 422) << c.name;
      EXPECT_LT(top, 422 + 200) << c.name;
    }
    queue.advance(0.1);
    window_->touchMove(touch, {195, 800}, queue.now());
    window_->touchUp(touch, {195, 800}, queue.now());
    queue.advance(1);
    // Drained after the release so that the dismissal callbacks have all arrived before the events
    // are compared.
    MainQueue::shared().runUntilIdle();
    // The should-dismiss question may come more than once while dragging.
    auto& events = delegate_->events;
    // std::unique only collapses neighbouring repeats, so repeated "should dismiss" strings in a
    // row become one.
    events.erase(std::unique(events.begin(), events.end()), events.end());
    EXPECT_EQ(events, c.events) << c.name;
    if (c.dismissed) {
      EXPECT_EQ(root_->presentedViewController(), nullptr) << c.name;
      EXPECT_EQ(sheet_->view()->window(), nullptr) << c.name;
    } else {
      EXPECT_EQ(root_->presentedViewController(), sheet_) << c.name;
      // A sheet that may not go springs back to medium's resting frame.
      expectFrame(sheet_->view()->frame(), {0, 422, 390, 422}, c.name);
      root_->dismiss(false);
    }
  }
}

TEST_F(SheetDragTest, CustomDetentIsAStopOfTheDrag) {
  present({Detent::custom({"peek"}, [](const auto&) { return 200.0; }), Detent::large()});
  // The custom detent is 200 high, so the top is 844 - 200 = 644; being the smallest detent, it is
  // where the sheet starts.
  expectFrame(sheet_->view()->frame(), {0, 644, 390, 200}, "resting at the custom height");
  driver_->dragAndHold({195, 700}, {195, 300});
  MainQueue::shared().advance(1);
  EXPECT_EQ(settings().currentDetent(), Identifier::large);
  // From large, a 460-point drag down stops at the custom detent instead of dismissing the sheet.
  driver_->dragAndHold({195, 100}, {195, 560});
  MainQueue::shared().advance(1);
  EXPECT_EQ(settings().currentDetent(), Identifier{"peek"});
  expectFrame(sheet_->view()->frame(), {0, 644, 390, 200}, "back at the custom height");
}

// The sheet keeps to its detent when the safe area changes, laid out on the
// next turn without being asked.
TEST_F(SheetDragTest, SheetFollowsTheSafeAreaOnTheNextTurn) {
  present({Detent::large()});
  expectFrame(sheet_->view()->frame(), {0, 57, 390, 787}, "before");
  // A new top inset of 59 moves large's top to 59 + 10 = 69, the same 10-point gap as 47 to 57,
  // leaving a height of 844 - 69 = 775.
  UIScreen::main().configure({390, 844}, 3, {59, 0, 34, 0});
  // Only the queue is run; no layout call is made, so the sheet must lay itself out again on its
  // own.
  MainQueue::shared().runUntilIdle();
  expectFrame(sheet_->view()->frame(), {0, 69, 390, 775}, "after");
  // Restores the screen so later tests see the default phone size and insets.
  UIScreen::main().reset();
}

TEST_F(SheetDragTest, FullScreenCoversThePresenterAndIgnoresDrags) {
  root_ = std::make_shared<UIViewController>();
  window_ = showInWindow(root_);
  auto cover = std::make_shared<UIViewController>();
  cover->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  root_->present(cover, true);
  MainQueue::shared().advance(1);
  expectFrame(cover->view()->frame(), window_->bounds(), "full screen");
  // A full-screen cover hides the presenter's view instead of dimming it.
  EXPECT_TRUE(root_->view()->isHidden());
  // This test does not use present(), so driver_ is null and a temporary TouchDriver is made for
  // the window.
  TouchDriver(window_).dragAndHold({195, 300}, {195, 800});
  MainQueue::shared().advance(1);
  EXPECT_EQ(root_->presentedViewController(), cover);
  expectFrame(cover->view()->frame(), window_->bounds(), "still full screen");
}

TEST_F(SheetDragTest, PresentingASheetTwiceIsRefused) {
  present({Detent::medium(), Detent::large()});
  // Earlier reports are cleared so the counts below reflect only the two repeated presents.
  clearRecordedMisuse();
  root_->present(sheet_, false);
  EXPECT_EQ(testing::misuseReportsIn("UIViewController").size(), 1u);
  auto other = std::make_shared<UIViewController>();
  auto otherWindow = showInWindow(other);
  // A second presenter in another window gets a report too, and neither controller's presentation
  // changes.
  other->present(sheet_, false);
  EXPECT_EQ(testing::misuseReportsIn("UIViewController").size(), 2u);
  EXPECT_EQ(other->presentedViewController(), nullptr);
  EXPECT_EQ(root_->presentedViewController(), sheet_);
  EXPECT_EQ(sheet_->view()->window(), window_);
  // The sheet still works.
  driver_->dragAndHold({195, 500}, {195, 150});
  MainQueue::shared().advance(1);
  EXPECT_EQ(settings().currentDetent(), Identifier::large);
  // Cleared so that the two deliberate reports are not left recorded after the test.
  clearRecordedMisuse();
}

}  // namespace
}  // namespace tz
