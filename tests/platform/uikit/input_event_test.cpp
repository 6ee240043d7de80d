/*
 * Checks how key and scroll-wheel events travel through a small view tree inside a window.
 * RecordingView logs each focus change and event it receives, and its handles flag decides whether
 * it consumes the event or lets it continue to its superview. The fixture builds the same tree for
 * every test. Each test then checks the window's return value, which says whether any view
 * consumed the event, and compares the shared log with the exact order expected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/window.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

// Records what reaches it and handles only what it is told to.
class RecordingView : public UIView {
 public:
  // Each view is 200 by 200 at the origin of its superview. The shared log must outlive the view,
  // since only a reference to it is kept.
  RecordingView(std::string name, std::vector<std::string>& log, bool focusable, bool handles)
      : UIView(Rect{0, 0, 200, 200}),
        name_(std::move(name)),
        log_(log),
        focusable_(focusable),
        handles_(handles) {}
  bool canBecomeFirstResponder() const override { return focusable_; }
  void didBecomeFirstResponder() override { log_.push_back(name_ + " focus"); }
  void didResignFirstResponder() override { log_.push_back(name_ + " blur"); }
  // Returning false lets the event go on up to the superview, which the logged order in the tests
  // relies on.
  bool keyPressed(const KeyEvent& event) override {
    log_.push_back(name_ + " key " + event.text);
    return handles_;
  }
  bool scrollWheel(const ScrollWheelEvent& event) override {
    // The delta is cast to int so the log reads "wheel 30" rather than a formatted double.
    log_.push_back(name_ + " wheel " + std::to_string(static_cast<int>(event.dy)));
    return handles_;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  bool focusable_;
  bool handles_;
};

class InputEventTest : public testing::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    controller_ = std::make_shared<UIViewController>();
    // The outer view cannot take focus but handles events. The inner view can take focus but
    // handles nothing. The other view does both.
    outer_ = std::make_shared<RecordingView>("outer", log_, false, true);
    inner_ = std::make_shared<RecordingView>("inner", log_, true, false);
    other_ = std::make_shared<RecordingView>("other", log_, true, true);
    controller_->view()->addSubview(outer_);
    outer_->addSubview(inner_);
    controller_->view()->addSubview(other_);
    // Moving this view down to y 300 puts it outside outer's 200 by 200 area, so wheel points can
    // tell the two apart.
    other_->setFrame(Rect{0, 300, 100, 100});
    window_ = showInWindow(controller_);
  }

  std::vector<std::string> log_;
  std::shared_ptr<UIViewController> controller_;
  std::shared_ptr<RecordingView> outer_, inner_, other_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(InputEventTest, KeysGoToTheFirstResponderThenUpItsSuperviews) {
  EXPECT_FALSE(window_->sendKeyEvent({KeyCode::character, "a"}));  // nobody focused
  ASSERT_TRUE(inner_->becomeFirstResponder());
  EXPECT_TRUE(inner_->isFirstResponder());
  // The key reaches inner first, which declines it, and then outer, which handles it. That is why
  // the result is true and the log holds both entries.
  EXPECT_TRUE(window_->sendKeyEvent({KeyCode::character, "b"}));
  ASSERT_TRUE(other_->becomeFirstResponder());
  EXPECT_FALSE(inner_->isFirstResponder());
  EXPECT_FALSE(outer_->becomeFirstResponder());  // cannot take focus
  EXPECT_EQ(log_, (std::vector<std::string>{"inner focus", "inner key b", "outer key b",
                                            "inner blur", "other focus"}));
}

TEST_F(InputEventTest, AResponderThatLeftTheWindowGetsNoKeys) {
  ASSERT_TRUE(inner_->becomeFirstResponder());
  // Inner is never told to blur, yet the detached view still receives no keys.
  inner_->removeFromSuperview();
  EXPECT_FALSE(window_->sendKeyEvent({KeyCode::enter, ""}));
  EXPECT_EQ(log_, (std::vector<std::string>{"inner focus"}));
}

TEST_F(InputEventTest, AResponderCoveredByAPresentedControllerGetsKeysOnlyOnceItIsDismissed) {
  ASSERT_TRUE(inner_->becomeFirstResponder());
  auto alert = std::make_shared<UIViewController>();
  auto field = std::make_shared<RecordingView>("field", log_, true, true);
  alert->view()->addSubview(field);
  controller_->present(alert, false);
  // While the alert covers the controller, the focused inner view is skipped.
  EXPECT_FALSE(window_->sendKeyEvent({KeyCode::character, "a"}));  // covered
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(window_->sendKeyEvent({KeyCode::character, "b"}));  // in front
  // Focus can be moved back to a covered view. It receives keys only after the dismissal.
  ASSERT_TRUE(inner_->becomeFirstResponder());
  controller_->dismiss(false);
  EXPECT_TRUE(window_->sendKeyEvent({KeyCode::character, "c"}));
  EXPECT_EQ(log_,
            (std::vector<std::string>{"inner focus", "inner blur", "field focus", "field key b",
                                      "field blur", "inner focus", "inner key c", "outer key c"}));
}

TEST_F(InputEventTest, WheelGoesToTheViewUnderThePointThenUp) {
  // Point (10,10) lies in inner, which declines the event, so it goes on to outer. Point (10,310)
  // lies only in other. Point (300,700) lies outside all three recording views, so nothing handles
  // it.
  EXPECT_TRUE(window_->sendScrollWheel({Point{10, 10}, 0, 30}));
  EXPECT_TRUE(window_->sendScrollWheel({Point{10, 310}, 0, -5}));
  EXPECT_FALSE(window_->sendScrollWheel({Point{300, 700}, 0, 1}));
  EXPECT_EQ(log_, (std::vector<std::string>{"inner wheel 30", "outer wheel 30", "other wheel -5"}));
}

}  // namespace
}  // namespace tz
