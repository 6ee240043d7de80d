/*
 * Hosts a declarative view graph inside a UIKit view and its controller. UIHostingView owns the
 * ViewGraph and feeds it the view's bounds, safe-area insets, colour scheme, window presence and
 * one tracked touch. The graph's update callback places embedded views, updates the first
 * responder, requests layout and marks what to redraw. Layout requests are coalesced into one
 * pending main-queue task per view, and layoutSubviews syncs geometry before updating the graph.
 * UIHostingController builds the view lazily in loadView and wraps every root it hands over with a
 * dismiss action bound to itself.
 */
#include "swiftui/hosting_controller.h"

#include <algorithm>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "swiftui/drawing.h"
#include "swiftui/representable.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz {
namespace {

// The root view with an environment whose dismiss closes the presentation
// `owner` (or one of its parents) is shown in; elsewhere it does nothing.
ui::View withPresentationDismiss(const ui::View& root, std::weak_ptr<UIViewController> owner) {
  return root.transformEnvironment([owner](ui::EnvironmentValues& environment) {
    environment.dismiss = [owner] {
      // The weak owner is locked on each call, so the closure never keeps the controller alive.
      // Only the nearest ancestor that has a presenting controller is dismissed, with animation,
      // and the walk stops there.
      for (auto controller = owner.lock(); controller; controller = controller->parent()) {
        if (auto presenting = controller->presentingViewController()) {
          presenting->dismiss(true);
          return;
        }
      }
    };
  });
}

}  // namespace

UIHostingView::UIHostingView(ui::View root, const Rect& frame) : UIView(frame) {
  graph_ = std::make_unique<ui::ViewGraph>(std::move(root), frame.size, EdgeInsets{}, false);
  // The callbacks capture a raw this, which is why the destructor clears both before graph_ is
  // destroyed.
  graph_->setDidUpdate([this] {
    placeEmbeddedViews();
    updateFirstResponder();
    setNeedsLayout();
    markDamage();
  });
  graph_->setRedrawArea([this](const Rect& area) { setNeedsDisplayInRect(area); });
}

UIHostingView::~UIHostingView() {
  graph_->setDidUpdate({});
  graph_->setRedrawArea({});
}

// A scroll moves the picture already drawn; anything else draws the view again.
void UIHostingView::markDamage() {
  // A full-view mark takes precedence, and the move and area lists are ignored in that case.
  const ui::GraphDamage& damage = graph_->lastDamage();
  if (damage.everything) {
    setNeedsDisplay();
    return;
  }
  for (const auto& move : damage.moves) {
    // Each move shifts the pixels already drawn inside move.clip by move.by instead of drawing
    // them again.
    setNeedsDisplayForMovedContent(move.clip, move.by, move.opaqueBelow);
  }
  for (const Rect& area : damage.areas) setNeedsDisplayInRect(area);
}

void UIHostingView::markAnimationFrame() {
  const double now = MainQueue::shared().now();
  // Where the last frame drew them is kept: an update since then may have
  // started new animations from other places.
  for (const Rect& area : animationDrawn_) setNeedsDisplayInRect(area);
  // On the first frame animationFrameTime_ is empty, so only the areas animating since now are
  // marked. After that, each frame covers everything that animated since the previous frame's
  // time.
  for (const Rect& area : graph_->animatingAreasSince(animationFrameTime_.value_or(now))) {
    setNeedsDisplayInRect(area);
  }
  // Recorded so that the next frame repaints the spots this frame drew, even if those animations
  // have ended by then.
  animationDrawn_ = graph_->animatingAreasSince(now);
  animationFrameTime_ = now;
}

void UIHostingView::setRootView(ui::View root) { graph_->setRoot(std::move(root)); }

void UIHostingView::syncGeometry() {
  // Each setter is called only when its value differs, so a sync with nothing changed gives the
  // graph no work.
  if (!(graph_->screenSize() == bounds().size)) graph_->setScreenSize(bounds().size);
  EdgeInsets insets = safeAreaInsets();
  // Only the nearest view that belongs to a controller decides. If that controller's safe-area
  // regions leave out the container region, the graph gets zero insets. If no controller is found,
  // the view's own insets are kept.
  for (UIView* view = this; view; view = view->superview().get()) {
    if (UIViewController* controller = view->viewController()) {
      if (!controller->safeAreaRegions().contains(UISafeAreaRegions::container())) insets = {};
      break;
    }
  }
  if (!(graph_->safeAreaInsets() == insets)) graph_->setSafeAreaInsets(insets);
  // Any style other than dark, including an unspecified one, maps to light.
  const ui::ColorScheme scheme = traitCollection().userInterfaceStyle == UIUserInterfaceStyle::dark
                                     ? ui::ColorScheme::dark
                                     : ui::ColorScheme::light;
  if (graph_->environment().colorScheme != scheme) graph_->setColorScheme(scheme);
}

void UIHostingView::layoutSubviews() {
  UIView::layoutSubviews();
  // Geometry is synced before updateIfNeeded so that the update works with the current size,
  // insets and scheme. Embedded views are placed again afterwards even when no update ran.
  syncGeometry();
  graph_->updateIfNeeded();
  placeEmbeddedViews();
}

void UIHostingView::safeAreaInsetsDidChange() { scheduleLayout(); }

// As the platform does, a change lays the view out on the next turn of the
// main queue (several changes before it make one layout).
void UIHostingView::scheduleLayout() {
  // setNeedsLayout runs on every change, but only the first change since the last pass queues a
  // task. For example, three changes before the queue turns give one layoutIfNeeded.
  setNeedsLayout();
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  // The queued task holds only a weak pointer, so it does not keep the view alive and does nothing
  // if the view is gone.
  std::weak_ptr<UIView> weak = sharedView();
  MainQueue::shared().async([weak] {
    auto view = std::static_pointer_cast<UIHostingView>(weak.lock());
    if (!view) return;
    // Cleared before the layout runs so that a change during layout can queue another pass.
    view->layoutScheduled_ = false;
    view->layoutIfNeeded();
  });
}

void UIHostingView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  ui::drawGraph(canvas, *graph_);
}

void UIHostingView::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIView::traitCollectionDidChange(previous);
  syncGeometry();
}

void UIHostingView::didMoveToWindow() {
  // The graph counts as appeared exactly while the view is in a window, and leaving the window
  // clears it.
  graph_->setAppeared(window() != nullptr);
  updateFirstResponder();
  scheduleLayout();
}

Size UIHostingView::sizeThatFits(const Size& size) const {
  return graph_->sizeThatFits(ui::ProposedSize::of(size));
}

void UIHostingView::placeEmbeddedViews() {
  // Built afresh on each pass, so embedded_ holds only the views found in this pass.
  std::vector<std::weak_ptr<UIView>> current;
  UIViewController* owner = viewController();
  for (const ui::NodePtr& layer : graph_->layers()) {
    ui::forEachNode(*layer, [&](const ui::Node& node) {
      const auto* hosted = node.contentAs<ui::HostedViewContent>();
      if (!hosted || !hosted->hosted) return;
      const std::shared_ptr<ui::HostedContent>& content = hosted->hosted;
      if (!content->view) return;
      // A representable's controller is adopted only when both controllers exist and its parent is
      // some other controller or none. The steps go in the order addChild, addSubview,
      // didMoveToParent.
      const bool adopting =
          content->controller && owner && content->controller->parent().get() != owner;
      if (adopting) owner->addChild(content->controller);
      // A view that is already a subview here is not added again, so repeated passes only update
      // its frame and hidden state.
      if (content->view->superview().get() != this) addSubview(content->view);
      if (adopting) content->controller->didMoveToParent(owner);
      content->view->setFrame(node.frame);
      bool hidden = false;
      // The view is hidden if its node or any ancestor is hidden. Opacity is not considered here.
      for (const ui::Node* n = &node; n; n = n->parent) hidden = hidden || n->effects.hidden;
      content->view->setHidden(hidden);
      current.push_back(content->view);
    });
  }
  embedded_ = std::move(current);
}

std::shared_ptr<UIView> UIHostingView::hitTest(const Point& point, const UIEvent* event) {
  // Hidden, non-interactive or fully transparent views miss, and so do points outside the view.
  if (isHidden() || !isUserInteractionEnabled() || alpha() <= 0 || !pointInside(point, event))
    return nullptr;
  const ui::Node* node = graph_->hitTest(point);
  const auto* hosted = node ? node->contentAs<ui::HostedViewContent>() : nullptr;
  if (hosted && hosted->hosted) {
    const std::shared_ptr<ui::HostedContent>& content = hosted->hosted;
    // The representable's view is asked only while it is a subview of this view, with the point
    // converted into its coordinates. If it returns nothing, the hosting view still claims the
    // point because a node was hit.
    if (content->view && content->view->superview().get() == this) {
      if (auto hit = content->view->hitTest(content->view->convertPointFrom(point, this), event))
        return hit;
    }
  }
  if (node) return sharedView();
  // Points on empty areas pass through unless a background colour with non-zero alpha is set.
  if (backgroundColor() && backgroundColor()->alpha() > 0) return sharedView();
  return nullptr;
}

void UIHostingView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
  // Only one touch is tracked at a time. A new set is ignored while a touch is held, and only the
  // first touch of a set is taken.
  if (tracked_ || touches.empty()) return;
  tracked_ = touches.front().get();
  graph_->touchBegan(touches.front()->locationIn(this));
}

void UIHostingView::touchesMoved(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    // Touches are matched to the tracked one by pointer identity.
    if (touch.get() == tracked_) graph_->touchMoved(touch->locationIn(this));
  }
}

void UIHostingView::touchesEnded(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    if (touch.get() != tracked_) continue;
    // Cleared before the graph's call so that the next touchesBegan can start a new touch.
    tracked_ = nullptr;
    graph_->touchEnded(touch->locationIn(this));
  }
}

void UIHostingView::touchesCancelled(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    if (touch.get() != tracked_) continue;
    tracked_ = nullptr;
    graph_->touchCancelled();
  }
}

bool UIHostingView::keyPressed(const KeyEvent& event) { return graph_->keyPressed(event); }

void UIHostingView::keyFocusReturned() { graph_->showCaret(); }

// Handled the same way as keyPressed, and the graph's result tells whether the key was used.
bool UIHostingView::escapeNotTaken(const KeyEvent& event) { return graph_->keyPressed(event); }

void UIHostingView::updateFirstResponder() {
  // Nothing changes while the view is off a window. didMoveToWindow calls this again when the view
  // is added.
  if (!window()) return;
  if (graph_->wantsKeyboard()) {
    if (!isFirstResponder()) becomeFirstResponder();
  } else if (isFirstResponder()) {
    resignFirstResponder();
  }
}

bool UIHostingView::scrollWheel(const ScrollWheelEvent& event) {
  Point location = event.location;
  // The event location is converted from the window's coordinates when there is a window, and used
  // as it is otherwise.
  if (auto host = window()) location = convertPointFrom(location, host.get());
  return graph_->scrollWheel(location, event.dx, event.dy);
}

UIHostingController::UIHostingController(ui::View rootView) : rootView_(std::move(rootView)) {}

void UIHostingController::loadView() {
  // The view starts with the main screen's bounds, and later layout syncs the graph to its real
  // bounds.
  setView(std::make_shared<UIHostingView>(withPresentationDismiss(rootView_, weakOf(*this)),
                                          UIScreen::main().bounds()));
}

std::shared_ptr<UIHostingView> UIHostingController::hostingView() {
  // Relies on view() being the UIHostingView that loadView set.
  return std::static_pointer_cast<UIHostingView>(view());
}

void UIHostingController::setRootView(ui::View rootView) {
  // The root is stored even before the view loads so that loadView uses the latest one. Once the
  // view is loaded, the graph gets the root wrapped again.
  rootView_ = std::move(rootView);
  if (isViewLoaded()) {
    hostingView()->setRootView(withPresentationDismiss(rootView_, weakOf(*this)));
  }
}

}  // namespace tz
