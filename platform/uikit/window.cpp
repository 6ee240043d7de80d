/*
 * Makes a window the root of a view tree: it ties the window to a scene and screen, keeps the root
 * controller's view filling it, and routes touch, key and wheel input. Windows register in a
 * process-wide set, so UIScreen changes reach every live window. A touch is hit-tested once on
 * touchDown into a TouchRoute, stored under the touch's address in routes_. Later phases go
 * through deliver, first to the route's recognizers and then to the view, until the touch ends or
 * is cancelled. Keys pressed while the frontmost presentation closes are held, then released on a
 * later turn of the main queue after presentationDidClose.
 */
#include "uikit/window.h"

#include <algorithm>
#include <set>
#include <utility>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/screen.h"
#include "uikit/window_scene.h"

namespace tz {

namespace {

// Never destroyed: the application may release its scenes, and with them
// windows, after the other statics are gone at exit.
std::set<UIWindow*>& liveWindows() {
  // Windows add themselves in the constructor and remove themselves in the destructor, so UIScreen
  // only iterates live windows.
  static auto* windows = new std::set<UIWindow*>;
  return *windows;
}

// Only these styles let a presented controller take over appearance questions; with any other
// style the presenter keeps deciding.
bool followsPresented(const UIViewController& controller) {
  auto style = controller.modalPresentationStyle;
  return style == UIModalPresentationStyle::fullScreen ||
         style == UIModalPresentationStyle::overFullScreen ||
         style == UIModalPresentationStyle::custom;
}

// The controller that decides an appearance question, following presented
// controllers and then the child-for hooks.
template <typename ChildFor>
std::shared_ptr<UIViewController> deciding(std::shared_ptr<UIViewController> controller,
                                           ChildFor childFor) {
  if (!controller) return nullptr;
  while (controller->presentedViewController() &&
         followsPresented(*controller->presentedViewController())) {
    controller = controller->presentedViewController();
  }
  // The cap of 64 steps stops a cycle of child-for hooks from looping forever; the controller
  // reached at the cap then decides.
  for (int depth = 0; depth < 64; ++depth) {
    auto child = childFor(*controller);
    if (!child) break;
    controller = child;
  }
  return controller;
}

// Hands a touch in `phase` to a view or a gesture recognizer.
template <typename Responder>
void sendTouches(Responder& responder, UITouchPhase phase, const UITouchSet& touches,
                 const UIEvent& event) {
  switch (phase) {
    case UITouchPhase::began:
      responder.touchesBegan(touches, event);
      break;
    case UITouchPhase::moved:
    // A stationary touch is reported as moved.
    case UITouchPhase::stationary:
      responder.touchesMoved(touches, event);
      break;
    case UITouchPhase::ended:
      responder.touchesEnded(touches, event);
      break;
    case UITouchPhase::cancelled:
      responder.touchesCancelled(touches, event);
      break;
  }
}

}  // namespace

struct UIWindow::TouchRoute {
  std::shared_ptr<UIView> view;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
  bool viewCancelled = false;
};

UIWindow::UIWindow(const Rect& frame) : UIView(frame) {
  // Windows start hidden; makeKeyAndVisible shows them and runs the appearance walk.
  setHidden(true);
  liveWindows().insert(this);
}

UIWindow::UIWindow() : UIWindow(UIScreen::main().bounds()) {}

UIWindow::UIWindow(const std::shared_ptr<UIWindowScene>& scene)
    : UIWindow(scene ? scene->screen().bounds() : UIScreen::main().bounds()) {
  scene_ = scene;
}

UIWindow::~UIWindow() { liveWindows().erase(this); }

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
  // Setting the same controller again does nothing, so its view is not re-inserted.
  if (controller == root_) return;
  // A window made for a scene is among its windows before the root loads, so
  // whatever the root applies to the scene's windows while it loads (the
  // stored theme) reaches this one.
  if (auto scene = scene_.lock()) {
    auto self = std::static_pointer_cast<UIWindow>(sharedView());
    auto& windows = scene->windows_;
    if (std::find(windows.begin(), windows.end(), self) == windows.end()) windows.push_back(self);
  }
  auto old = root_;
  root_ = controller;
  // The old root's view is removed only while it is still directly in this window, so a view since
  // moved elsewhere stays where it is.
  if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview().get() == this) {
    old->viewIfLoaded()->removeFromSuperview();
  }
  if (controller) {
    // Asking for the view loads it. Index 0 places it beneath presentation containers and other
    // subviews.
    auto view = controller->view();
    view->setFrame(bounds());
    insertSubview(view, 0);
  }
  setNeedsLayout();
}

void UIWindow::setWindowScene(const std::shared_ptr<UIWindowScene>& scene) {
  auto self = std::static_pointer_cast<UIWindow>(sharedView());
  // Leaving the old scene removes the window from its list and clears its key window if that was
  // this one.
  if (auto old = scene_.lock()) {
    auto& list = old->windows_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    if (old->keyWindow_.lock() == self) old->keyWindow_.reset();
  }
  scene_ = scene;
  // The duplicate check keeps each window in a scene's list once, in the order windows joined.
  if (scene &&
      std::find(scene->windows_.begin(), scene->windows_.end(), self) == scene->windows_.end()) {
    scene->windows_.push_back(self);
  }
}

void UIWindow::makeKey() {
  auto self = std::static_pointer_cast<UIWindow>(sharedView());
  // Without a scene, nothing becomes key, and isKeyWindow stays false.
  if (auto scene = scene_.lock()) {
    if (std::find(scene->windows_.begin(), scene->windows_.end(), self) == scene->windows_.end()) {
      scene->windows_.push_back(self);
    }
    scene->keyWindow_ = self;
  }
}

void UIWindow::makeKeyAndVisible() {
  makeKey();
  // A window that is already visible only becomes key; the appearance walk runs only on the change
  // from hidden to visible.
  if (!isHidden()) return;
  setHidden(false);
  setNeedsLayout();
  layoutIfNeeded();
  // The controllers whose views were waiting in the hidden window appear.
  std::vector<std::shared_ptr<UIView>> pending{sharedView()};
  // Depth-first and pre-order: subviews are pushed in reverse, so they pop in their own order.
  // Each view owned by a controller tells it the root view now has a window.
  while (!pending.empty()) {
    auto view = pending.back();
    pending.pop_back();
    if (view->viewController_ != nullptr) view->viewController_->rootViewWindowChanged(true);
    const auto& subviews = view->subviews();
    pending.insert(pending.end(), subviews.rbegin(), subviews.rend());
  }
}

bool UIWindow::isKeyWindow() const {
  auto scene = scene_.lock();
  return scene && scene->keyWindow_.lock().get() == this;
}

EdgeInsets UIWindow::rootSafeAreaInsets() const {
  auto scene = scene_.lock();
  // The scene's screen is used when there is a scene, otherwise the main screen.
  UIScreen& screen = scene ? scene->screen() : UIScreen::main();
  return screen.safeAreaInsets();
}

UITraitCollection UIWindow::rootTraitCollection() const {
  auto scene = scene_.lock();
  UIScreen& screen = scene ? scene->screen() : UIScreen::main();
  return screen.traitCollection();
}

void UIWindow::screenStyleChanged() { refreshInheritedValues(); }

void UIScreen::configure(const Size& size, double scale, const EdgeInsets& safeAreaInsets) {
  bounds_ = {0, 0, size.width, size.height};
  // A non-positive scale such as 0 becomes 1.
  scale_ = scale > 0 ? scale : 1;
  safeAreaInsets_ = safeAreaInsets;
  // Every live window lays out again for the new size and insets.
  for (UIWindow* window : liveWindows()) window->setNeedsLayout();
}

void UIScreen::setUserInterfaceStyle(UIUserInterfaceStyle style) {
  // An unchanged style does nothing; otherwise each live window refreshes its inherited trait
  // values.
  if (style == style_) return;
  style_ = style;
  for (UIWindow* window : liveWindows()) window->screenStyleChanged();
}

void UIWindow::layoutSubviews() {
  UIView::layoutSubviews();
  // The root view is refitted only while it is a direct subview of this window.
  if (root_ && root_->viewIfLoaded() && root_->viewIfLoaded()->superview().get() == this) {
    root_->viewIfLoaded()->setFrame(bounds());
  }
  for (const auto& subview : subviews()) {
    // Views tagged "presentation-container" also always fill the window.
    if (subview->accessibilityIdentifier == "presentation-container") subview->setFrame(bounds());
  }
}

void UIWindow::scheduleLayout() {
  // Views the scheduled pass itself marks wait for the next request, so a
  // view that always asks cannot keep the queue busy.
  bool waiting = layoutWork_.isValid() && !layoutWork_.isCancelled() && !layoutWork_.hasRun();
  // inScheduledLayout_ is set around the queued pass, so requests made during that pass are
  // dropped.
  if (inScheduledLayout_ || waiting) return;
  auto weak = weakOf(*this);
  // An expired weak reference could never run the work, so nothing is queued.
  if (weak.expired()) return;
  layoutWork_ = MainQueue::shared().asyncAfter(0, guardWeak(weak, [](UIWindow& window) {
                                                 window.inScheduledLayout_ = true;
                                                 window.layoutIfNeeded();
                                                 window.inScheduledLayout_ = false;
                                               }));
}

void UIWindow::layoutDidFinish() {
  // A pass run outside the scheduled one leaves the queued work nothing to do, so it is cancelled.
  // During the scheduled pass, the work is the one running.
  if (!inScheduledLayout_) layoutWork_.cancel();
}

void UIWindow::simulateShake() {
  motionBegan(UIEventSubtype::motionShake);
  motionEnded(UIEventSubtype::motionShake);
}

bool UIWindow::statusBarHidden() const {
  // If the root presents a fullScreen controller P, and P's childForStatusBarHidden returns C,
  // then C's prefersStatusBarHidden decides. With no root the answer is false.
  auto controller =
      deciding(root_, [](const UIViewController& c) { return c.childForStatusBarHidden(); });
  return controller && controller->prefersStatusBarHidden();
}

UIStatusBarStyle UIWindow::statusBarStyle() const {
  auto controller =
      deciding(root_, [](const UIViewController& c) { return c.childForStatusBarStyle(); });
  return controller ? controller->preferredStatusBarStyle() : UIStatusBarStyle::defaultStyle;
}

bool UIWindow::homeIndicatorAutoHidden() const {
  auto controller = deciding(
      root_, [](const UIViewController& c) { return c.childForHomeIndicatorAutoHidden(); });
  return controller && controller->prefersHomeIndicatorAutoHidden();
}

// Touches.

std::shared_ptr<UITouch> UIWindow::touchDown(const Point& location, double timestamp) {
  auto touch = std::make_shared<UITouch>();
  // The previous location equals the location, so the first movement measures from the touch-down
  // point.
  touch->phase = UITouchPhase::began;
  touch->timestamp = timestamp;
  touch->location_ = location;
  touch->previousLocation_ = location;
  touch->window_ = std::static_pointer_cast<UIWindow>(sharedView());
  UIEvent event{{touch}, timestamp};
  // With no hit view the loop below never runs, but the empty route is still stored, so later
  // phases find it and remove it at the end.
  auto hit = hitTest(location, &event);
  touch->view_ = hit;
  auto route = std::make_shared<TouchRoute>();
  route->view = hit;
  // Recognizers are gathered from the hit view upward, deepest first, which is the order they
  // receive touches. Each is skipped if it is disabled or finished, if the hit view refuses it, or
  // if its delegate refuses the touch.
  for (UIView* view = hit.get(); view != nullptr; view = view->superview().get()) {
    for (const auto& recognizer : view->gestureRecognizers()) {
      if (!recognizer->isEnabled() || recognizer->isFinished()) continue;
      if (!hit->gestureRecognizerShouldBegin(*recognizer)) continue;
      if (auto delegate = recognizer->delegate.lock()) {
        if (!delegate->shouldReceiveTouch(*recognizer, *touch)) continue;
      }
      route->recognizers.push_back(recognizer);
    }
  }
  // Routes are keyed by the touch's address; callers pass the returned touch to touchMove, touchUp
  // and touchCancel.
  routes_[touch.get()] = route;
  deliver(touch, event);
  return touch;
}

void UIWindow::touchMove(const std::shared_ptr<UITouch>& touch, const Point& location,
                         double timestamp) {
  if (!touch) return;
  // The previous location is taken before the new one is stored, so it holds the last reported
  // point.
  touch->previousLocation_ = touch->location_;
  touch->location_ = location;
  touch->timestamp = timestamp;
  touch->phase = UITouchPhase::moved;
  deliver(touch, UIEvent{{touch}, timestamp});
}

void UIWindow::touchUp(const std::shared_ptr<UITouch>& touch, const Point& location,
                       double timestamp) {
  if (!touch) return;
  touch->previousLocation_ = touch->location_;
  touch->location_ = location;
  touch->timestamp = timestamp;
  touch->phase = UITouchPhase::ended;
  deliver(touch, UIEvent{{touch}, timestamp});
}

void UIWindow::touchCancel(const std::shared_ptr<UITouch>& touch, double timestamp) {
  if (!touch) return;
  touch->timestamp = timestamp;
  // A cancelled touch keeps its last location.
  touch->phase = UITouchPhase::cancelled;
  deliver(touch, UIEvent{{touch}, timestamp});
}

// Keyboard and wheel.

bool UIWindow::inFrontmostPresentation(const UIView& view) const {
  auto top = rootViewController();
  // With nothing presented, or the top view not loaded, every view counts as frontmost.
  if (!top || !top->presentedViewController()) return true;
  while (auto presented = top->presentedViewController()) top = presented;
  if (!top->isViewLoaded()) return true;
  const auto shown = top->view();
  if (&view == shown.get()) return true;
  for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (ancestor == shown) return true;
  }
  return false;
}

bool UIWindow::frontmostPresentationClosing() const {
  auto top = rootViewController();
  if (!top || !top->presentedViewController()) return false;
  while (auto presented = top->presentedViewController()) top = presented;
  return top->isBeingDismissed();
}

bool UIWindow::sendKeyEvent(const KeyEvent& event) {
  // Held keys report true even though no view has handled them yet.
  if (releaseScheduled_ || frontmostPresentationClosing()) {
    heldKeys_.push_back(event);
    return true;
  }
  // Keys held by a closing that ended unannounced go first.
  releaseHeldKeys();
  return routeKey(event);
}

void UIWindow::presentationDidClose() {
  // At most one release is posted; until it runs, releaseScheduled_ makes new keys wait behind the
  // held ones.
  if (releaseScheduled_) return;
  releaseScheduled_ = true;
  MainQueue::shared().async(guardWeak(*this, [](UIWindow& window) {
    window.releaseScheduled_ = false;
    window.returnKeyFocus();
  }));
}

void UIWindow::returnKeyFocus() {
  // A closing begun since the post defers the focus return, and the held keys stay held.
  if (frontmostPresentationClosing()) return;
  auto responder = firstResponder_.lock();
  // The responder hears of it only if it is still in this window and in front.
  if (responder && responder->window().get() == this && inFrontmostPresentation(*responder)) {
    responder->keyFocusReturned();
  }
  releaseHeldKeys();
}

void UIWindow::releaseHeldKeys() {
  // A closing begun meanwhile holds them on.
  if (frontmostPresentationClosing()) return;
  // The list is emptied before routing, so keys held during routing go into a fresh list for the
  // next release.
  const std::vector<KeyEvent> keys = std::exchange(heldKeys_, {});
  for (const KeyEvent& key : keys) routeKey(key);
}

bool UIWindow::routeKey(const KeyEvent& event) {
  auto responder = firstResponder_.lock();
  // A responder that has moved to another window is forgotten here.
  if (responder && responder->window().get() != this) {
    firstResponder_.reset();
    responder.reset();
  }
  // What a presented controller covers takes no keys; its responder gets
  // them again once the controller is dismissed.
  if (responder && !inFrontmostPresentation(*responder)) return false;
  // The walk goes up the superview chain; with no responder the key goes unhandled.
  for (auto view = responder; view; view = view->superview()) {
    if (view->keyPressed(event)) return true;
  }
  return false;
}

bool UIWindow::sendScrollWheel(const ScrollWheelEvent& event) {
  for (auto view = hitTest(event.location); view; view = view->superview()) {
    if (view->scrollWheel(event)) return true;
  }
  return false;
}

void UIWindow::sendEvent(const UIEvent& event) {
  // Touches without a route, such as ones this window never saw go down, are ignored in deliver.
  for (const auto& touch : event.touches) deliver(touch, event);
}

void UIWindow::deliver(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
  auto found = routes_.find(touch.get());
  if (found == routes_.end()) return;
  // Holding the route and a copy of its recognizers keeps the loop on a fixed set, even after the
  // route is erased below.
  auto route = found->second;
  auto self = sharedView();
  UITouchSet touches{touch};
  auto recognizers = route->recognizers;
  for (const auto& recognizer : recognizers) {
    if (recognizer->isFinished()) continue;
    sendTouches(*recognizer, touch->phase, touches, event);
    auto state = recognizer->state();
    bool recognized = state == UIGestureRecognizerState::began ||
                      state == UIGestureRecognizerState::changed ||
                      state == UIGestureRecognizerState::ended;
    // Recognition is checked after every phase sent; the view's cancellation happens at most once,
    // through viewCancelled.
    if (recognized) claimTouch(*route, recognizer, touches, event);
  }
  // In each phase the view receives the touch after the recognizers, unless a recognizer has
  // cancelled it.
  if (route->view && !route->viewCancelled) {
    sendTouches(*route->view, touch->phase, touches, event);
  }
  // When a touch ends or is cancelled, finished recognizers reset for the next touch and the route
  // is dropped.
  if (touch->phase == UITouchPhase::ended || touch->phase == UITouchPhase::cancelled) {
    for (const auto& recognizer : route->recognizers) {
      if (recognizer->isFinished()) recognizer->reset();
    }
    routes_.erase(touch.get());
  }
}

// A recognized gesture takes the touch from the view and from recognizers
// that may not run alongside it.
void UIWindow::claimTouch(TouchRoute& route, const std::shared_ptr<UIGestureRecognizer>& recognizer,
                          const UITouchSet& touches, const UIEvent& event) {
  // The view hears touchesCancelled once per route and gets no further phases.
  if (recognizer->cancelsTouchesInView && !route.viewCancelled && route.view) {
    route.viewCancelled = true;
    route.view->touchesCancelled(touches, event);
  }
  for (const auto& other : route.recognizers) {
    if (other == recognizer || other->isFinished()) continue;
    auto mine = recognizer->delegate.lock();
    auto theirs = other->delegate.lock();
    // Either delegate may allow both to run. Only rivals still in possible are failed; ones
    // already recognizing carry on.
    bool together = (mine && mine->shouldRecognizeSimultaneously(*recognizer, *other)) ||
                    (theirs && theirs->shouldRecognizeSimultaneously(*other, *recognizer));
    if (!together && other->state() == UIGestureRecognizerState::possible) {
      other->setState(UIGestureRecognizerState::failed);
    }
  }
}

}  // namespace tz
