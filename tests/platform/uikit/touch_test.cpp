/*
 * Sends synthetic touches through a TouchDriver into a shown window and checks hit testing,
 * control events on a button, and gesture recognizers sharing touches with controls or depending
 * on timing. The fixture puts a button at (100, 200, 120, 44) on a controller's view and records
 * each control event's name into events_. It then shows the controller in a key window and builds
 * the driver on that window. Tests then compare the exact order of recorded events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/button.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/label.h"
#include "uikit/touch_driver.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

// Each test gets a fresh fixture, so events_ starts empty and the button starts enabled.
class TouchTest : public testing::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    controller_ = std::make_shared<UIViewController>();
    root_ = controller_->view();
    button_ = std::make_shared<UIButton>(UIButtonType::system, Rect{100, 200, 120, 44});
    button_->setTitle("Send", UIControlState::normal());
    button_->accessibilityIdentifier = "send";
    root_->addSubview(button_);
    // Each handler captures this and appends a fixed name to events_, which lets the tests compare
    // event order directly.
    button_->addAction([this](UIControl&) { events_.push_back("up-inside"); },
                       UIControlEvents::touchUpInside());
    button_->addAction([this](UIControl&) { events_.push_back("down"); },
                       UIControlEvents::touchDown());
    button_->addAction([this](UIControl&) { events_.push_back("up-outside"); },
                       UIControlEvents::touchUpOutside());
    button_->addAction([this](UIControl&) { events_.push_back("cancel"); },
                       UIControlEvents::touchCancel());
    // The driver is built after the window is shown because it is handed the window that it sends
    // touches into.
    window_ = showInWindow(controller_);
    driver_ = std::make_unique<TouchDriver>(window_);
  }

  std::shared_ptr<UIViewController> controller_;
  std::shared_ptr<UIView> root_;
  std::shared_ptr<UIButton> button_;
  std::shared_ptr<UIWindow> window_;
  std::unique_ptr<TouchDriver> driver_;
  std::vector<std::string> events_;
};

// The driver's tap goes through hit testing to the button's target.
TEST_F(TouchTest, TapReachesTheButtonsTarget) {
  // tapIdentifier finds the view by its accessibilityIdentifier and returns the view the tap
  // landed on, here the button itself.
  EXPECT_EQ(driver_->tapIdentifier("send"), button_);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up-inside"}));
  events_.clear();
  // tapLabel finds the view by its visible title, so the setTitle call in SetUp is what makes this
  // match. An unknown title returns null.
  EXPECT_NE(driver_->tapLabel("Send"), nullptr);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up-inside"}));
  events_.clear();
  // The highlight from touch-down must be cleared once the touch has ended.
  EXPECT_FALSE(button_->isHighlighted());

  // A tap beside the button reaches the background and sends nothing.
  EXPECT_EQ(driver_->tap(Point{10, 400}), root_);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(driver_->tapLabel("Nothing like this"), nullptr);
}

TEST_F(TouchTest, OverlapsDisabledButtonsAndDrags) {
  // A label on top takes no touches, so the button still gets the tap.
  auto label = std::make_shared<UILabel>(Rect{100, 200, 120, 44});
  label->setText("Over");
  root_->addSubview(label);
  // (160, 222) is the centre of the button, at 100 + 60 and 200 + 22, where the label also sits.
  driver_->tap(Point{160, 222});
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "up-inside"}));
  events_.clear();

  // An interactive view on top blocks it.
  auto cover = std::make_shared<UIView>(Rect{100, 200, 60, 44});
  root_->addSubview(cover);
  // (110, 222) lies inside the cover's 60-point-wide frame starting at x 100, and the cover wins
  // because it is the later, front-most subview.
  EXPECT_EQ(driver_->tap(Point{110, 222}), cover);
  EXPECT_TRUE(events_.empty());
  // Removing the cover leaves the plain button for the drag cases below.
  cover->removeFromSuperview();

  // Lifting far away is a touch-up-outside; within the slop still inside.
  driver_->drag({160, 222}, {160, 222 + 60});
  // A 60-point drag ends at y 282, 38 points below the button's bottom edge at 244, and still
  // counts as inside. A 150-point drag ends 128 points below and counts as outside.
  EXPECT_EQ(events_.back(), "up-inside");
  events_.clear();
  driver_->drag({160, 222}, {160, 222 + 150});
  EXPECT_EQ(events_.back(), "up-outside");
  events_.clear();

  // A disabled button gets no action callbacks at all, not even touch-down.
  button_->setEnabled(false);
  driver_->tapIdentifier("send");
  EXPECT_TRUE(events_.empty());
}

TEST_F(TouchTest, TapRecognizersAndControlsShareTouches) {
  int backgroundTaps = 0;
  // Only the ended state is counted, so a recognizer that begins but then fails adds no tap.
  auto tap = std::make_shared<UITapGestureRecognizer>([&](UIGestureRecognizer& r) {
    if (r.state() == UIGestureRecognizerState::ended) ++backgroundTaps;
  });
  root_->addGestureRecognizer(tap);
  driver_->tapIdentifier("send");  // the button keeps its tap
  EXPECT_EQ(backgroundTaps, 0);
  EXPECT_EQ(events_.back(), "up-inside");
  // This point misses the button, so the recognizer on the root view completes the tap.
  driver_->tap(Point{10, 400});
  EXPECT_EQ(backgroundTaps, 1);
  EXPECT_EQ(tap->state(), UIGestureRecognizerState::possible);  // reset after the touch

  // A pan on the background takes a dragging touch from the button.
  events_.clear();
  int panEvents = 0;
  Point translation;
  auto pan = std::make_shared<UIPanGestureRecognizer>([&](UIGestureRecognizer& r) {
    ++panEvents;
    // The translation is read in root coordinates on each callback, so after the last callback it
    // holds the whole movement.
    translation = static_cast<UIPanGestureRecognizer&>(r).translationIn(root_.get());
  });
  root_->addGestureRecognizer(pan);
  // The drag moves 100 points down in 10 steps. Once the pan recognizes it, the button receives
  // cancel instead of any touch-up event.
  driver_->drag({160, 222}, {160, 322}, 10);
  EXPECT_EQ(events_, (std::vector<std::string>{"down", "cancel"}));
  EXPECT_GE(panEvents, 3);  // began, changes, ended
  EXPECT_DOUBLE_EQ(translation.y, 100);
  EXPECT_DOUBLE_EQ(translation.x, 0);
}

TEST_F(TouchTest, LongPressAndSwipeFollowTheClock) {
  auto target = std::make_shared<UIView>(Rect{0, 300, 390, 200});
  root_->addSubview(target);
  std::vector<UIGestureRecognizerState> states;
  auto press = std::make_shared<UILongPressGestureRecognizer>(
      [&](UIGestureRecognizer& r) { states.push_back(r.state()); });
  target->addGestureRecognizer(press);
  // longPress holds the touch for the given seconds. 0.3 seconds stays below the recognizer's
  // threshold and 0.8 seconds passes it.
  driver_->longPress({100, 400}, 0.3);  // too short
  EXPECT_TRUE(states.empty());
  driver_->longPress({100, 400}, 0.8);
  EXPECT_EQ(states, (std::vector<UIGestureRecognizerState>{UIGestureRecognizerState::began,
                                                           UIGestureRecognizerState::ended}));
  // Removing the long-press recognizer stops it reacting to the swipe drags below.
  target->removeGestureRecognizer(press.get());

  std::vector<std::string> swipes;
  auto left = std::make_shared<UISwipeGestureRecognizer>(
      [&](UIGestureRecognizer&) { swipes.push_back("left"); });
  // Only left is given a direction. The right recognizer keeps its default, and the cases expect
  // it to fire on a rightward drag.
  left->direction = UISwipeGestureRecognizerDirection::left();
  auto right = std::make_shared<UISwipeGestureRecognizer>(
      [&](UIGestureRecognizer&) { swipes.push_back("right"); });
  target->addGestureRecognizer(left);
  target->addGestureRecognizer(right);
  struct Case {
    Point from, to;
    double seconds;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{300, 400}, {100, 400}, 0.2, {"left"}}, {{100, 400}, {300, 400}, 0.2, {"right"}},
      {{100, 400}, {130, 400}, 0.2, {}},  // too short
      {{100, 400}, {300, 400}, 1.0, {}},  // too slow
      {{200, 350}, {200, 480}, 0.2, {}},  // vertical
  };
  for (const auto& c : cases) {
    swipes.clear();
    // Each drag takes 5 steps over c.seconds. The 200-point swipes at 0.2 seconds move 1000 points
    // per second, while the 1.0-second one moves only 200.
    driver_->drag(c.from, c.to, 5, c.seconds);
    // The streamed x coordinates identify which case failed.
    EXPECT_EQ(swipes, c.expected) << c.from.x << "->" << c.to.x;
  }
}

}  // namespace
}  // namespace tz
