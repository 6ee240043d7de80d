#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/option_set.h"
#include "graphics/geometry.h"
#include "uikit/touch.h"

namespace tz {

class UIView;
class UIGestureRecognizer;

enum class UIGestureRecognizerState { possible, began, changed, ended, cancelled, failed };

class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  virtual bool shouldRecognizeSimultaneously(UIGestureRecognizer& recognizer,
                                             UIGestureRecognizer& other) {
    (void)recognizer;
    (void)other;
    return false;
  }
  virtual bool shouldReceiveTouch(UIGestureRecognizer& recognizer, const UITouch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
};

// Turns touches on its view (and the view's subviews) into a gesture and
// calls its actions as the state moves. The window feeds it touches before
// the hit view gets them.
class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
 public:
  using Action = std::function<void(UIGestureRecognizer&)>;

  UIGestureRecognizer() = default;
  explicit UIGestureRecognizer(Action action);
  virtual ~UIGestureRecognizer() = default;

  void addTarget(Action action) { actions_.push_back(std::move(action)); }
  void removeAllTargets() { actions_.clear(); }

  UIGestureRecognizerState state() const { return state_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  // Disabling cancels a gesture in progress.
  void setEnabled(bool enabled);
  bool cancelsTouchesInView = true;
  std::weak_ptr<UIGestureRecognizerDelegate> delegate;
  std::string name;

  // The location of the gesture (the centroid of its touches) in `view`'s
  // coordinates; window coordinates for none.
  Point locationIn(const UIView* view) const;
  std::size_t numberOfTouches() const { return touches_.size(); }

  // Touch input, called by the window.
  virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);
  // Back to possible once the gesture is over; subclasses clear their state.
  virtual void reset();
  // A discrete gesture recognizes at once (ended); a continuous one begins.
  virtual bool isContinuous() const { return false; }
  // The gesture finished, failed or was cancelled.
  bool isFinished() const;
  // A continuous gesture that began and has not ended yet.
  bool isInProgress() const;

  // Moves the state and calls the actions for began, changed, ended and
  // cancelled; the delegate may refuse the start.
  void setState(UIGestureRecognizerState state);

 protected:
  void trackTouches(const UITouchSet& touches);
  void untrackTouches(const UITouchSet& touches);
  const UITouchSet& trackedTouches() const { return touches_; }
  // A continuous gesture's touches moved: changed while it is in progress.
  void continueGesture();
  // A continuous gesture's touches lifted: ended once it began, else failed.
  void endContinuousGesture();

 private:
  friend class UIView;
  std::weak_ptr<UIView> view_;
  std::vector<Action> actions_;
  UIGestureRecognizerState state_ = UIGestureRecognizerState::possible;
  bool enabled_ = true;
  UITouchSet touches_;
  Point lastLocation_;
};

// Recognizes a number of taps with a number of fingers that stay within 10
// points of where they went down.
class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;

  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
  void reset() override;

 private:
  Point start_;
  int taps_ = 0;
  double lastTapTime_ = 0;
};

// Begins when a finger stays down for minimumPressDuration without moving
// more than allowableMovement; changes as it moves; ends when it lifts.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;

  bool isContinuous() const override { return true; }
  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
  void reset() override;

 private:
  void timerFired();
  Point start_;
  ScheduledWork pressTimer_;  // until the press is long enough
};

// The directions a swipe recognizer accepts, combined as a set.
struct UISwipeGestureRecognizerDirection
    : OptionSet<UISwipeGestureRecognizerDirection, std::uint8_t> {
  static constexpr UISwipeGestureRecognizerDirection right() { return {1u << 0}; }
  static constexpr UISwipeGestureRecognizerDirection left() { return {1u << 1}; }
  static constexpr UISwipeGestureRecognizerDirection up() { return {1u << 2}; }
  static constexpr UISwipeGestureRecognizerDirection down() { return {1u << 3}; }
};

// Recognizes a quick stroke of at least 50 points in one of its directions.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  UISwipeGestureRecognizerDirection direction = UISwipeGestureRecognizerDirection::right();
  double minimumDistance = 50;
  double maximumDuration = 0.5;

  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;

 private:
  Point start_;
  double startTime_ = 0;
};

// Begins once a finger moves 10 points; reports translation and velocity.
class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  double minimumMovement = 10;

  bool isContinuous() const override { return true; }
  Point translationIn(const UIView* view) const;
  void setTranslation(const Point& translation, const UIView* view);
  // Points per second, from the last two touch samples.
  Point velocityIn(const UIView* view) const;

  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void reset() override;

 private:
  Point start_;  // window coordinates
  Point last_;
  Point velocity_;
  double lastTime_ = 0;
};

// A pan that starts only at the left edge of the screen (20 points).
class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
 public:
  using UIPanGestureRecognizer::UIPanGestureRecognizer;
  double edgeWidth = 20;
  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
};

}  // namespace tz
