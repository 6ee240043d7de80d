/*
 * Checks UIScrollView's scrolling against a delegate that records events, offsets, the release
 * velocity and the proposed target, and can rewrite that target. Inputs are finger drags and
 * flicks sent as timed window touches on the main queue's clock, plus wheel events. The tests
 * cover deceleration and bounce-back, paging, delegate-chosen landings, and insets joined with the
 * safe area. They also cover scrollRectToVisible, wheel streams, nested views split by axis,
 * disabled scrolling, scroll indicators, and a collection view loading cells as it scrolls.
 * makeScrollView sets up a new window, view and delegate for each case, so cases in one test stay
 * independent.
 */
#include "uikit/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/collection_view.h"
#include "uikit/touch_driver.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

// Writes down every callback; consecutive did-scrolls count as one entry.
class RecordingDelegate : public UIScrollViewDelegate {
 public:
  // Every offset is kept, but runs of scrolls collapse into one "scroll" event. Event lists
  // therefore do not depend on how many frames a motion took.
  void scrollViewDidScroll(UIScrollView& view) override {
    offsets.push_back(view.contentOffset());
    if (events.empty() || events.back() != "scroll") events.push_back("scroll");
  }
  void scrollViewWillBeginDragging(UIScrollView&) override { events.push_back("beginDrag"); }
  // The velocity and the view's own target are saved before adjustTarget may change the target in
  // place, so proposedTarget always holds the view's proposal.
  void scrollViewWillEndDragging(UIScrollView&, const Point& v, Point& target) override {
    events.push_back("willEndDrag");
    velocity = v;
    proposedTarget = target;
    if (adjustTarget) adjustTarget(target);
  }
  void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
    events.push_back(decelerate ? "endDrag(decelerate)" : "endDrag");
  }
  void scrollViewWillBeginDecelerating(UIScrollView&) override { events.push_back("beginDecel"); }
  void scrollViewDidEndDecelerating(UIScrollView&) override { events.push_back("endDecel"); }
  void scrollViewDidEndScrollingAnimation(UIScrollView&) override {
    events.push_back("endAnimation");
  }

  std::vector<std::string> events;
  std::vector<Point> offsets;
  Point velocity;
  Point proposedTarget;
  // It is empty unless a test sets it, and then the target is left alone.
  std::function<void(Point&)> adjustTarget;
};

using Events = std::vector<std::string>;

class ScrollViewTest : public testing::UIKitTest {
 protected:
  // A 300 x 400 scroll view filling a window without safe-area insets.
  std::shared_ptr<UIScrollView> makeScrollView(const Size& content) {
    // Replaces window_ and delegate_ on each call, so every loop case starts with a fresh window
    // and a fresh event record.
    window_ = std::make_shared<UIWindow>(Rect{0, 0, 300, 400});
    auto view = std::make_shared<UIScrollView>(Rect{0, 0, 300, 400});
    // With the adjustment set to never, no safe-area inset is added and the content rests at
    // offset 0.
    view->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);
    view->setContentSize(content);
    window_->addSubview(view);
    window_->makeKeyAndVisible();
    delegate_ = std::make_shared<RecordingDelegate>();
    view->delegate = delegate_;
    // Lets pending layout settle before any touch is sent.
    MainQueue::shared().runUntilIdle();
    return view;
  }

  // Moves a finger in 10-point steps, holds it still (no speed left) and lifts.
  void dragAndHold(const Point& from, const Point& to) {
    auto& queue = MainQueue::shared();
    auto touch = window_->touchDown(from, queue.now());
    double distance = std::hypot(to.x - from.x, to.y - from.y);
    // Gives about one move per 10 points and at least one. A 200-point drag gets 20 moves of 0.02
    // s each, and a 4-point drag still gets 1.
    int steps = std::max(1, static_cast<int>(std::lround(distance / 10)));
    for (int step = 1; step <= steps; ++step) {
      queue.advance(0.02);
      double t = static_cast<double>(step) / steps;
      window_->touchMove(touch, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                         queue.now());
    }
    // The 0.1 s pause ends with a move to the same point, so the last sample shows no motion and
    // the lift carries no speed.
    queue.advance(0.1);
    window_->touchMove(touch, to, queue.now());
    window_->touchUp(touch, to, queue.now());
  }

  // A quick stroke: `steps` equal moves over `seconds`, lifted while moving.
  void flick(const Point& from, const Point& to, double seconds = 0.1, int steps = 5) {
    auto& queue = MainQueue::shared();
    auto touch = window_->touchDown(from, queue.now());
    for (int step = 1; step <= steps; ++step) {
      queue.advance(seconds / steps);
      double t = static_cast<double>(step) / steps;
      window_->touchMove(touch, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t},
                         queue.now());
    }
    window_->touchUp(touch, to, queue.now());
  }

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<RecordingDelegate> delegate_;
};

// Points are compared with a 1e-6 tolerance, because offsets come from floating-point arithmetic.
void expectPoint(const Point& actual, const Point& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

// A finger that stops before lifting leaves the content where it is, or,
// past an edge, lets it spring back on the clock.
TEST_F(ScrollViewTest, DragMovesTheContentWithTheFinger) {
  struct Case {
    const char* name;
    bool bounces;
    Point from;
    Point to;
    // The pan starts after its first 10-point step, so the content moves by
    // the rest of the way.
    std::function<void(const Point&)> checkAtLift;
    Point rest;
    Events events;
  };
  const std::vector<Case> cases{
      {"up by 100",
       true,
       {150, 300},
       {150, 200},
       [](const Point& offset) {
         // 100 points of finger travel less the first 10-point step leaves 90.
         expectPoint(offset, {0, 90}, "at lift");
       },
       {0, 90},
       {"beginDrag", "scroll", "willEndDrag", "endDrag"}},
      {"down past the top, springs back",
       true,
       {150, 100},
       {150, 300},
       [](const Point& offset) {
         // Resisted: less than the 190 points the finger went.
         EXPECT_LT(offset.y, -20);
         // The negative offset is past the top, and the decelerate events that follow bring it
         // back to 0.
         EXPECT_GT(offset.y, -190);
       },
       {0, 0},
       {"beginDrag", "scroll", "willEndDrag", "endDrag(decelerate)", "beginDecel", "scroll",
        "endDecel"}},
      {"down past the top without bouncing",
       false,
       {150, 100},
       {150, 300},
       [](const Point& offset) {
         // With bouncing off the offset stays clamped at 0, so no scroll event is reported.
         expectPoint(offset, {0, 0}, "at lift");
       },
       {0, 0},
       {"beginDrag", "willEndDrag", "endDrag"}},
      {"sideways on vertical content: not a scroll",
       true,
       {50, 200},
       {250, 200},
       [](const Point& offset) {
         // The content is exactly as wide as the view, so a sideways drag does not start a pan and
         // no events are recorded.
         expectPoint(offset, {0, 0}, "at lift");
       },
       {0, 0},
       {}},
  };
  for (const Case& c : cases) {
    auto view = makeScrollView({300, 2000});
    view->bounces = c.bounces;
    dragAndHold(c.from, c.to);
    c.checkAtLift(view->contentOffset());
    EXPECT_FALSE(view->isDragging()) << c.name;
    // Five seconds is enough for any spring-back to finish.
    MainQueue::shared().advance(5);
    expectPoint(view->contentOffset(), c.rest, c.name);
    EXPECT_EQ(delegate_->events, c.events) << c.name;
    EXPECT_FALSE(view->isDecelerating()) << c.name;
  }
}

TEST_F(ScrollViewTest, FlickDeceleratesOnTheClockToTheProjectedOffset) {
  auto view = makeScrollView({300, 5000});
  // 200 points in 0.1 s: 2000 points per second upward, 2 per millisecond.
  flick({150, 350}, {150, 150});
  const Point atLift = view->contentOffset();
  // The velocity is in points per millisecond: 200 points upward in 0.1 s is {0, 2}.
  expectPoint(delegate_->velocity, {0, 2}, "velocity");
  // The projected glide is the sum v·r + v·r² + …, where r is the decay per millisecond. That sum
  // equals v·r/(1−r), here with v = 2.
  const double glide =
      2 * UIScrollView::decelerationRateNormal / (1 - UIScrollView::decelerationRateNormal);
  expectPoint(delegate_->proposedTarget, {0, atLift.y + glide}, "target");
  EXPECT_TRUE(view->isDecelerating());
  EXPECT_EQ(delegate_->events,
            (Events{"beginDrag", "scroll", "willEndDrag", "endDrag(decelerate)", "beginDecel"}));

  MainQueue::shared().advance(0.5);
  const double midway = view->contentOffset().y;
  EXPECT_GT(midway, atLift.y);
  EXPECT_LT(midway, atLift.y + glide);
  EXPECT_TRUE(view->isDecelerating());
  // Slowing down: the second half second covers less than the first.
  MainQueue::shared().advance(0.5);
  // Because the glide decays, the second half second travels less than the first.
  EXPECT_LT(view->contentOffset().y - midway, midway - atLift.y);

  MainQueue::shared().advance(10);
  expectPoint(view->contentOffset(), {0, atLift.y + glide}, "at rest");
  EXPECT_FALSE(view->isDecelerating());
  EXPECT_EQ(delegate_->events, (Events{"beginDrag", "scroll", "willEndDrag", "endDrag(decelerate)",
                                       "beginDecel", "scroll", "endDecel"}));
  // Every reported offset moved on from the one before.
  for (std::size_t i = 1; i < delegate_->offsets.size(); ++i) {
    EXPECT_GE(delegate_->offsets[i].y, delegate_->offsets[i - 1].y) << i;
  }
}

TEST_F(ScrollViewTest, FlickTowardsAnEdgeStopsAtTheEdge) {
  // 1000 points of content in a 400-point view give a maximum offset of 600.
  auto view = makeScrollView({300, 1000});
  view->setContentOffset({0, 300});
  flick({150, 350}, {150, 150});
  // From 300, the glide would carry past 600, so the proposal is clamped to the edge.
  expectPoint(delegate_->proposedTarget, {0, 600}, "clamped target");
  MainQueue::shared().advance(10);
  expectPoint(view->contentOffset(), {0, 600}, "at the bottom edge");
}

TEST_F(ScrollViewTest, TouchStopsTheGlide) {
  auto view = makeScrollView({300, 5000});
  flick({150, 350}, {150, 150});
  MainQueue::shared().advance(0.3);
  const Point caught = view->contentOffset();
  // A touch-down during the glide stops it at once, reports endDecel, and starts tracking.
  auto touch = window_->touchDown({150, 200}, MainQueue::shared().now());
  EXPECT_FALSE(view->isDecelerating());
  EXPECT_TRUE(view->isTracking());
  EXPECT_EQ(delegate_->events.back(), "endDecel");
  MainQueue::shared().advance(2);
  window_->touchUp(touch, {150, 200}, MainQueue::shared().now());
  // Holding still for 2 s and lifting leaves the content where the touch caught it.
  expectPoint(view->contentOffset(), caught, "held where caught");
  EXPECT_FALSE(view->isTracking());
}

TEST_F(ScrollViewTest, PagingRestsOnPages) {
  struct Case {
    const char* name;
    int startPage;
    double fingerTravel;  // positive: finger moves left, content forward
    bool quick;
    int page;
  };
  const std::vector<Case> cases{
      {"short slow drag returns", 0, 100, false, 0},
      {"past half way slow", 0, 200, false, 1},
      {"short quick flick turns the page", 0, 60, true, 1},
      {"quick flick back", 2, -60, true, 1},
      {"slow drag back a little stays", 2, -100, false, 2},
      {"flick past the last page stays on it", 4, 100, true, 4},
  };
  for (const Case& c : cases) {
    // 1500 points of content give 5 pages of 300; page 4 at offset 1200 is the last.
    auto view = makeScrollView({1500, 400});
    view->isPagingEnabled = true;
    view->setContentOffset({c.startPage * 300.0, 0});
    delegate_->events.clear();
    // The stroke is centred on x = 150, so the finger travels exactly fingerTravel points.
    Point from{150 + c.fingerTravel / 2, 200};
    Point to{150 - c.fingerTravel / 2, 200};
    if (c.quick) {
      // A 0.05 s stroke of 5 moves, lifted while moving. Per the table, even 60 points this fast
      // turns a page, while a slow 100 points (under half a page) returns.
      flick(from, to, 0.05);
    } else {
      dragAndHold(from, to);
    }
    MainQueue::shared().advance(5);
    expectPoint(view->contentOffset(), {c.page * 300.0, 0}, c.name);
    EXPECT_FALSE(view->isDecelerating()) << c.name;
  }
}

// The delegate's target is where the content lands, exactly; one beyond the
// content lands on the edge.
TEST_F(ScrollViewTest, TargetChangedByTheDelegateIsWhereTheContentLands) {
  struct Case {
    const char* name;
    std::function<void(Point&)> adjust;
    Point landing;
  };
  const std::vector<Case> cases{
      {
          "snap to 70-point items",
          [](Point& target) { target.x = std::round(target.x / 70) * 70; },
          {},  // filled from the proposal below
      },
      {"fixed item", [](Point& target) { target.x = 420; }, {420, 0}},
      {"beyond the content", [](Point& target) { target.x = 99999; }, {2700, 0}},
      {"back to the start", [](Point& target) { target.x = 0; }, {0, 0}},
  };
  for (const Case& c : cases) {
    auto view = makeScrollView({3000, 400});
    // The fast rate keeps the glide short, so the flick from 700 stays inside the content.
    view->decelerationRate = UIScrollView::decelerationRateFast;
    view->setContentOffset({700, 0});
    delegate_->adjustTarget = c.adjust;
    flick({250, 200}, {150, 200});
    Point landing = c.landing;
    // The snapped landing depends on the glide, so it is worked out from the recorded proposal.
    // The inequality keeps the case from passing without the snap doing anything.
    if (std::string(c.name) == "snap to 70-point items") {
      landing = {std::round(delegate_->proposedTarget.x / 70) * 70, 0};
      EXPECT_NE(landing.x, delegate_->proposedTarget.x) << "the snap changes the target";
    }
    MainQueue::shared().advance(5);
    expectPoint(view->contentOffset(), landing, c.name);
    EXPECT_EQ(delegate_->events.back(), "endDecel") << c.name;
  }
}

TEST_F(ScrollViewTest, InsetsWidenTheRangeAndTheSafeAreaJoinsThem) {
  struct Case {
    const char* name;
    UIScrollViewContentInsetAdjustmentBehavior behavior;
    Size content;
    EdgeInsets adjusted;
    // The minimum offset is minus the adjusted top inset. The maximum is content height + adjusted
    // bottom − view height, for example 2000 + 54 − 844.
    Point minimum;
    Point maximum;
  };
  // The window's safe area: 47 at the top, 34 at the bottom; content inset
  // 10 at the top, 20 at the bottom.
  const std::vector<Case> cases{
      {"never",
       UIScrollViewContentInsetAdjustmentBehavior::never,
       {390, 2000},
       {10, 0, 20, 0},
       {0, -10},
       {0, 2000 + 20 - 844}},
      {"always",
       UIScrollViewContentInsetAdjustmentBehavior::always,
       {390, 2000},
       {57, 0, 54, 0},
       {0, -57},
       {0, 2000 + 54 - 844}},
      {"automatic",
       UIScrollViewContentInsetAdjustmentBehavior::automatic,
       {390, 2000},
       {57, 0, 54, 0},
       {0, -57},
       {0, 2000 + 54 - 844}},
      {"scrollable axes, tall content",
       UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes,
       {390, 2000},
       {57, 0, 54, 0},
       {0, -57},
       {0, 2000 + 54 - 844}},
      {"scrollable axes, short content",
       UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes,
       {390, 100},
       {10, 0, 20, 0},
       {0, -10},
       {0, -10}},
  };
  for (const Case& c : cases) {
    auto controller = std::make_shared<UIViewController>();
    auto window = showInWindow(controller);
    auto view = std::make_shared<UIScrollView>(window->bounds());
    view->setContentInsetAdjustmentBehavior(c.behavior);
    view->setContentInset({10, 0, 20, 0});
    view->setContentSize(c.content);
    // The view is added to the controller's view, so it sits under the window's safe area.
    controller->view()->addSubview(view);
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(view->adjustedContentInset(), c.adjusted) << c.name;
    expectPoint(view->minimumContentOffset(), c.minimum, c.name);
    expectPoint(view->maximumContentOffset(), c.maximum, c.name);
    // Content at rest starts inside the insets.
    expectPoint(view->contentOffset(), c.minimum, c.name);
  }
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded) {
  struct Case {
    const char* name;
    Point start;
    Rect rect;
    Point offset;
  };
  // 300 x 400 bounds, content inset 10 top / 20 bottom, content 300 x 2000.
  const std::vector<Case> cases{
      {"already visible", {0, 100}, {0, 200, 50, 50}, {0, 100}},
      {"below", {0, 0}, {0, 800, 50, 50}, {0, 850 - 380}},
      {"above", {0, 800}, {0, 300, 50, 50}, {0, 290}},
      {"taller than the view: its top", {0, 0}, {0, 600, 50, 900}, {0, 590}},
      {"past the end: clamped", {0, 0}, {0, 1990, 50, 50}, {0, 2000 + 20 - 400}},
  };
  for (const Case& c : cases) {
    auto view = makeScrollView({300, 2000});
    view->setContentInset({10, 0, 20, 0});
    view->setContentOffset(c.start);
    view->scrollRectToVisible(c.rect, false);
    expectPoint(view->contentOffset(), c.offset, c.name);
  }
  // Animated: eases over the clock and then reports the animation's end.
  auto view = makeScrollView({300, 2000});
  view->scrollRectToVisible({0, 800, 50, 50}, true);
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  // After 0.15 s the view is part of the way there, and it is done by the next 0.3 s.
  MainQueue::shared().advance(0.15);
  EXPECT_GT(view->contentOffset().y, 0);
  EXPECT_LT(view->contentOffset().y, 450);
  MainQueue::shared().advance(0.3);
  expectPoint(view->contentOffset(), {0, 450}, "animated");
  // An animated scroll reports only one collapsed scroll run and its end, with no drag events.
  EXPECT_EQ(delegate_->events, (Events{"scroll", "endAnimation"}));
}

TEST_F(ScrollViewTest, WheelScrollsByItsDeltasWithinTheEdges) {
  struct Case {
    const char* name;
    Point start;
    double dx;
    double dy;
    bool handled;
    Point offset;
  };
  // Vertical content only: 300 x 1000 in 300 x 400.
  const std::vector<Case> cases{
      {"down", {0, 0}, 0, 30, true, {0, 30}},
      {"up", {0, 100}, 0, -40, true, {0, 60}},
      {"past the end", {0, 580}, 0, 50, true, {0, 600}},
      {"past the start", {0, 10}, 0, -50, true, {0, 0}},
      {"sideways only: not for this view", {0, 100}, 30, 0, false, {0, 100}},
      {"both: the vertical part", {0, 100}, 30, 20, true, {0, 120}},
  };
  for (const Case& c : cases) {
    auto view = makeScrollView({300, 1000});
    view->setContentOffset(c.start);
    delegate_->events.clear();
    ScrollWheelEvent event{{150, 200}, c.dx, c.dy};
    EXPECT_EQ(window_->sendScrollWheel(event), c.handled) << c.name;
    expectPoint(view->contentOffset(), c.offset, c.name);
    // Once the settle delay passes, the wheel stream is closed like a drag released with zero
    // velocity.
    MainQueue::shared().advance(UIScrollView::kWheelSettleDelay);
    if (c.handled) {
      EXPECT_EQ(delegate_->events.front(), "beginDrag") << c.name;
      EXPECT_EQ(delegate_->events.back(), "endDrag") << c.name;
      expectPoint(delegate_->velocity, {0, 0}, c.name);
    } else {
      EXPECT_TRUE(delegate_->events.empty()) << c.name;
    }
  }
}

TEST_F(ScrollViewTest, WheelStreamEndsOnceAndPagesWhenPaging) {
  auto view = makeScrollView({1500, 400});
  view->isPagingEnabled = true;
  for (int i = 0; i < 4; ++i) {
    // Four sideways deltas of 50 points, 0.05 s apart, add up to 200 within one stream.
    EXPECT_TRUE(window_->sendScrollWheel({{150, 200}, 50, 0}));
    MainQueue::shared().advance(0.05);
  }
  expectPoint(view->contentOffset(), {200, 0}, "during the stream");
  // Only one drag begins for the whole stream, and nothing ends until the settle delay.
  EXPECT_EQ(delegate_->events, (Events{"beginDrag", "scroll"}));
  MainQueue::shared().advance(UIScrollView::kWheelSettleDelay);
  // 200 is nearer to page 300 than to 0, so the close of the stream proposes 300.
  expectPoint(delegate_->proposedTarget, {300, 0}, "nearest page");
  MainQueue::shared().advance(5);
  expectPoint(view->contentOffset(), {300, 0}, "on the page");
  EXPECT_EQ(delegate_->events, (Events{"beginDrag", "scroll", "willEndDrag", "endDrag(decelerate)",
                                       "beginDecel", "scroll", "endDecel"}));
}

// A wheel stroke the inner view cannot take goes to the one around it.
TEST_F(ScrollViewTest, NestedScrollViewsShareTheWheelAndTheFingerByAxis) {
  auto outer = makeScrollView({300, 2000});
  // The picker lies at y 100–180 inside the outer view's content, and its 1200-point width lets it
  // scroll sideways only.
  auto picker = std::make_shared<UIScrollView>(Rect{0, 100, 300, 80});
  picker->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);
  picker->setContentSize({1200, 80});
  outer->addSubview(picker);
  MainQueue::shared().runUntilIdle();

  // A vertical wheel over the picker, which cannot take it, scrolls the outer view by 40.
  EXPECT_TRUE(window_->sendScrollWheel({{150, 140}, 0, 40}));
  expectPoint(outer->contentOffset(), {0, 40}, "vertical wheel: outer");
  expectPoint(picker->contentOffset(), {0, 0}, "vertical wheel: picker");
  // With the outer view at 40, window y 100 is content y 140, inside the picker, which takes the
  // sideways delta.
  EXPECT_TRUE(window_->sendScrollWheel({{150, 100}, 25, 0}));
  expectPoint(picker->contentOffset(), {25, 0}, "sideways wheel: picker");
  // Lets the wheel stream settle before the touches begin.
  MainQueue::shared().advance(1);

  // The finger: sideways on the picker moves the picker, up and down the list.
  dragAndHold({250, 100}, {150, 100});
  // 100 points of travel less the first 10-point step adds 90 to the wheel's 25, giving 115.
  expectPoint(picker->contentOffset(), {115, 0}, "sideways drag");
  expectPoint(outer->contentOffset(), {0, 40}, "outer untouched");
  dragAndHold({150, 120}, {150, 20});
  // A vertical drag starting over the picker scrolls the outer view by 90, from 40 to 130.
  expectPoint(outer->contentOffset(), {0, 130}, "vertical drag");
  expectPoint(picker->contentOffset(), {115, 0}, "picker untouched");
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresFingerAndWheel) {
  auto view = makeScrollView({300, 2000});
  view->setScrollEnabled(false);
  dragAndHold({150, 300}, {150, 100});
  // With scrolling off, the wheel is refused, and neither the drag nor the wheel moves the content
  // or reaches the delegate.
  EXPECT_FALSE(window_->sendScrollWheel({{150, 200}, 0, 30}));
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  EXPECT_TRUE(delegate_->events.empty());
}

TEST_F(ScrollViewTest, IndicatorsShowWhileMovingThenFade) {
  auto view = makeScrollView({300, 1600});
  // No indicator exists before the first scroll.
  EXPECT_EQ(view->verticalScrollIndicator(), nullptr);
  dragAndHold({150, 300}, {150, 100});  // content at 190 of 1200
  auto indicator = view->verticalScrollIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(view->horizontalScrollIndicator(), nullptr) << "nothing to scroll sideways";
  // The indicator is added as the last subview, so it is drawn above the content.
  EXPECT_EQ(view->subviews().back(), indicator);
  EXPECT_DOUBLE_EQ(indicator->alpha(), 1);
  // A quarter of the content shows: a quarter of the height, placed by the
  // offset's share of the range, in content coordinates.
  Rect frame = indicator->frame();
  // 400 of 1600 points are visible, so the indicator is 400 · 400 / 1600 = 100 tall.
  EXPECT_NEAR(frame.size.height, 100, 1e-6);
  // It sits at the offset of 190 plus 190/1200 of the 300 points left for it to travel.
  EXPECT_NEAR(frame.minY(), 190 + 300 * 190.0 / 1200, 1e-6);
  EXPECT_NEAR(frame.maxX(), 298, 1e-6);
  EXPECT_FALSE(indicator->isUserInteractionEnabled());
  // With no motion, the indicator has faded out after a second.
  MainQueue::shared().advance(1);
  EXPECT_DOUBLE_EQ(indicator->alpha(), 0);

  view->showsVerticalScrollIndicator = false;
  view->flashScrollIndicators();
  // Flashing does not show an indicator that has been turned off.
  EXPECT_TRUE(indicator->isHidden());
}

TEST_F(ScrollViewTest, CollectionViewScrollsByTouchAndShowsNewCells) {
  class Source : public UICollectionViewDataSource {
   public:
    // 40 items of 90 points each. At offset 0 the 400-point view shows items 0 to 4, while item 6
    // starts at 540.
    int numberOfItems(UICollectionView&, int) override { return 40; }
    std::shared_ptr<UICollectionViewCell> cellForItem(UICollectionView& view,
                                                      const IndexPath& path) override {
      return view.dequeueReusableCell("cell", path);
    }
  };
  // Built by hand rather than with makeScrollView, so no recording delegate is attached and only
  // offsets and cells are checked.
  window_ = std::make_shared<UIWindow>(Rect{0, 0, 300, 400});
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->itemSize = {300, 90};
  auto view = std::make_shared<UICollectionView>(Rect{0, 0, 300, 400}, layout);
  view->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);
  view->registerCell("cell", [] { return std::make_shared<UICollectionViewCell>(); });
  auto source = std::make_shared<Source>();
  view->setDataSource(source);
  window_->addSubview(view);
  window_->makeKeyAndVisible();
  MainQueue::shared().runUntilIdle();
  EXPECT_NE(view->cellForItem({0, 0}), nullptr);
  EXPECT_EQ(view->cellForItem({0, 6}), nullptr);

  // 300 points of travel less the first step scrolls 290. That shows 290–690, which drops item 0
  // and brings in item 6.
  dragAndHold({150, 350}, {150, 50});  // 290 points
  MainQueue::shared().runUntilIdle();
  expectPoint(view->contentOffset(), {0, 290}, "scrolled");
  EXPECT_EQ(view->cellForItem({0, 0}), nullptr) << "scrolled out";
  EXPECT_NE(view->cellForItem({0, 6}), nullptr) << "scrolled in";
}

}  // namespace
}  // namespace tz
