#pragma once

#include <map>
#include <memory>
#include <vector>

#include "dispatch/main_queue.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

class UIWindowScene;

// The kinds of motion the device reports.
enum class UIEventSubtype { none, motionShake };

// The root of a view tree shown on the screen. It holds the root view
// controller, hosts presented controllers and delivers touches through hit
// testing to gesture recognizers and views.
class UIWindow : public UIView {
 public:
  explicit UIWindow(const Rect& frame);
  // A window filling the main screen.
  UIWindow();
  // A window of the scene, filling its screen.
  explicit UIWindow(const std::shared_ptr<UIWindowScene>& scene);
  ~UIWindow() override;

  bool isWindow() const override { return true; }

  std::shared_ptr<UIViewController> rootViewController() const { return root_; }
  void setRootViewController(const std::shared_ptr<UIViewController>& controller);

  std::shared_ptr<UIWindowScene> windowScene() const { return scene_.lock(); }
  void setWindowScene(const std::shared_ptr<UIWindowScene>& scene);

  void makeKeyAndVisible();
  void makeKey();
  bool isKeyWindow() const;
  double windowLevel = 0;

  // The answers of the controllers that decide them, following the
  // child-for hooks from the top-most presented controller.
  bool statusBarHidden() const;
  UIStatusBarStyle statusBarStyle() const;
  bool homeIndicatorAutoHidden() const;

  // Delivers touches: a new touch goes to the deepest view under it and to
  // the gesture recognizers of that view and its ancestors.
  void sendEvent(const UIEvent& event);
  // Touch input by location (window coordinates); used by the touch driver
  // and the window host. Returns the touch.
  std::shared_ptr<UITouch> touchDown(const Point& location, double timestamp);
  void touchMove(const std::shared_ptr<UITouch>& touch, const Point& location, double timestamp);
  void touchUp(const std::shared_ptr<UITouch>& touch, const Point& location, double timestamp);
  void touchCancel(const std::shared_ptr<UITouch>& touch, double timestamp);

  // Keyboard and wheel input from the desktop. A key goes to the first
  // responder and up its superviews; a wheel event to the deepest view under
  // its location and up. True when some view handled it. Keys pressed while
  // the frontmost presentation closes are held (true) and go, in order,
  // where the focus is once it has closed and its completion has run.
  bool sendKeyEvent(const KeyEvent& event);
  bool sendScrollWheel(const ScrollWheelEvent& event);
  std::shared_ptr<UIView> firstResponder() const { return firstResponder_.lock(); }

  // Device motion. The window is the last responder that hears of it; by
  // default it lets a motion pass. Subclasses react to it (a shake).
  virtual void motionBegan(UIEventSubtype motion) { (void)motion; }
  virtual void motionEnded(UIEventSubtype motion) { (void)motion; }
  // Delivers a shake as the device does: the motion begins, then ends.
  void simulateShake();

  void layoutSubviews() override;
  // Lays the window out on the next turn of the main queue, once.
  void scheduleLayout();
  // A full pass just ran: the scheduled one has nothing left to do.
  void layoutDidFinish();

  // The areas (window coordinates) whose drawing changed since they were
  // last taken; views add them (setNeedsDisplay and their own changes).
  const std::vector<Rect>& dirtyRects() const { return dirtyRects_; }
  std::vector<Rect> takeDirtyRects();
  void addDirtyRect(const Rect& rect);
  // Areas (window coordinates) whose picture moved by a distance since they
  // were last taken (scrolled content); successive moves of one area add up.
  struct ContentMove {
    Rect clip;
    Point by;
  };
  const std::vector<ContentMove>& contentMoves() const { return contentMoves_; }
  std::vector<ContentMove> takeContentMoves();
  void addContentMove(const Rect& clip, const Point& by);
  // Marks where animating views (their properties or their layer's
  // transform) were drawn at the last call and where they show now; true
  // while any animates, so that the next frame follows.
  bool markAnimatedViews();
  // Where the views animating at the last markAnimatedViews() were shown then.
  std::vector<Rect> animatedAreas() const;

 protected:
  EdgeInsets rootSafeAreaInsets() const override;
  UITraitCollection rootTraitCollection() const override;

 private:
  // Whether `view` lies in the controller presented in front of all others
  // (true when nothing is presented).
  bool inFrontmostPresentation(const UIView& view) const;
  bool frontmostPresentationClosing() const;
  // The key through the responder chain, now.
  bool routeKey(const KeyEvent& event);
  // The frontmost presentation's closing ended. On the next turn of the
  // main queue, after the closing's completion, the first responder hears
  // that keys come to it again and the held keys go on.
  void presentationDidClose();
  void returnKeyFocus();
  void releaseHeldKeys();
  friend class UIWindowScene;
  friend struct PresentationSteps;
  struct TouchRoute;
  void deliver(const std::shared_ptr<UITouch>& touch, const UIEvent& event);
  void claimTouch(TouchRoute& route, const std::shared_ptr<UIGestureRecognizer>& recognizer,
                  const UITouchSet& touches, const UIEvent& event);
  void screenStyleChanged();
  friend class UIScreen;

  friend class UIView;
  std::shared_ptr<UIViewController> root_;
  std::weak_ptr<UIView> firstResponder_;
  std::vector<KeyEvent> heldKeys_;
  bool releaseScheduled_ = false;
  std::weak_ptr<UIWindowScene> scene_;
  std::map<const UITouch*, std::shared_ptr<TouchRoute>> routes_;
  std::vector<Rect> dirtyRects_;
  std::vector<ContentMove> contentMoves_;
  // Views that animated at the last frame, with where they were drawn.
  std::vector<std::pair<std::weak_ptr<UIView>, Rect>> animatedViews_;
  ScheduledWork layoutWork_;
  bool inScheduledLayout_ = false;
};

}  // namespace tz
