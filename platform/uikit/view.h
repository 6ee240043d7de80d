#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "uikit/animation.h"
#include "uikit/input_event.h"
#include "uikit/layer.h"
#include "uikit/layout_constraint.h"
#include "uikit/system_colors.h"
#include "uikit/touch.h"
#include "uikit/trait_collection.h"

namespace tz {

class Canvas;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;

enum class UIViewContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight,
};

// A rectangle of the interface: a node of the view tree with geometry,
// appearance, touch handling and a place in Auto Layout. Views live in
// std::shared_ptr; a view holds its subviews strongly and its superview weakly.
class UIView : public LayoutItem {
 public:
  static constexpr double noIntrinsicMetric = -1;

  explicit UIView(const Rect& frame = Rect::zero());
  ~UIView() override;
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  std::shared_ptr<UIView> sharedView() {
    return std::static_pointer_cast<UIView>(shared_from_this());
  }
  UIView* layoutOwner() override { return this; }

  // Tree.
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  // Moves the view here from any former superview; adding a view already here
  // brings it to the front. Adding a view to itself or to a descendant of it
  // is refused (reported on the misuse channel).
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
  void insertSubviewAbove(const std::shared_ptr<UIView>& view, const UIView* sibling);
  void insertSubviewBelow(const std::shared_ptr<UIView>& view, const UIView* sibling);
  void bringSubviewToFront(const UIView* view);
  void sendSubviewToBack(const UIView* view);
  // Also drops the active constraints that tie this subtree to views outside.
  void removeFromSuperview();
  bool isDescendantOf(const UIView* view) const;
  // The window the view is in, if any.
  std::shared_ptr<UIWindow> window() const;
  virtual bool isWindow() const { return false; }

  virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(UIWindow* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(UIView* subview) { (void)subview; }
  // A subview was shown or hidden.
  virtual void subviewHiddenDidChange(UIView* subview) { (void)subview; }
  virtual void willRemoveSubview(UIView* subview) { (void)subview; }

  // Geometry. The frame is the bounds' size around the centre, through the
  // transform, in the superview's coordinates.
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(const Point& center);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  Point convertPointTo(const Point& point, const UIView* view) const;
  Point convertPointFrom(const Point& point, const UIView* view) const;
  Rect convertRectTo(const Rect& rect, const UIView* view) const;
  Rect convertRectFrom(const Rect& rect, const UIView* view) const;

  // Appearance.
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);
  // The own tint colour or, without one, the nearest ancestor's; system blue
  // at the root.
  Color tintColor() const;
  void setTintColor(std::optional<Color> color);
  bool hasOwnTintColor() const { return tintColor_.has_value(); }
  virtual void tintColorDidChange() {}
  bool clipsToBounds() const { return layer_->masksToBounds; }
  void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
  UIViewContentMode contentMode = UIViewContentMode::scaleToFill;
  int tag = 0;
  bool isExclusiveTouch = false;
  CALayer& layer() { return *layer_; }
  const CALayer& layer() const { return *layer_; }
  const std::shared_ptr<CALayer>& layerPointer() const { return layer_; }

  // Traits: the override, else the superview's (or the window's) traits.
  UITraitCollection traitCollection() const;
  UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
  void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);
  virtual void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
    (void)previous;
  }
  // The colour as it shows under this view's traits.
  Color resolvedColor(const Color& color) const;

  // Drawing. `draw` paints what the view shows itself, in its bounds'
  // coordinates, over its background and under its subviews; `rect` is the
  // part being redrawn. Views that draw call setNeedsDisplay when what they
  // show changes; geometry, alpha, visibility, background and the tree mark
  // their areas themselves.
  virtual void draw(Canvas& canvas, const Rect& rect);
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const Rect& rect);
  // What the view shows inside `clip` (its coordinates) moved by `by` and
  // nothing else there changed: the window may move those pixels instead of
  // drawing them again. Views drawn over that area are marked for drawing.
  // Where moving cannot give the same picture (the view is turned, scaled or
  // see-through, or `belowIsPlain` is false and its background is not
  // opaque) the area is marked for drawing instead.
  // `subviewsMove`: the subviews are part of the moved content (a scroll
  // view's), rather than drawn over it.
  void setNeedsDisplayForMovedContent(const Rect& clip, const Point& by, bool belowIsPlain,
                                      bool subviewsMove = false);
  // True while the view changes on every frame without being told (a turning
  // wheel); the window is then redrawn there at the frame rate.
  virtual bool drawsContinuously() const { return false; }
  // Whether drawing reads what lies beneath the view (a blur): a change
  // under it then redraws what the blur carries it to.
  virtual bool drawsBackdrop() const { return false; }
  // Called by a window host on each shown view as it starts a frame: a view
  // whose content animates on steps of its own marks where the last frame
  // drew it and where it is now, for the moment this frame is drawn at.
  virtual void markAnimationFrame() {}

  // Touches.
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  // The deepest visible, interactive descendant containing the point (in this
  // view's coordinates), front-most first; none when the point is outside.
  virtual std::shared_ptr<UIView> hitTest(const Point& point, const UIEvent* event = nullptr);
  virtual bool pointInside(const Point& point, const UIEvent* event = nullptr);
  // Responder methods; by default passed on to the next responder.
  virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
  virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);

  // Keyboard focus. A view that can take keys becomes the window's first
  // responder; keys go to it, then up its superviews until one handles them.
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  // Keys come to this first responder again: a presentation that covered it
  // has closed.
  virtual void keyFocusReturned() {}
  // A key press; true when handled.
  virtual bool keyPressed(const KeyEvent& event) {
    (void)event;
    return false;
  }
  // Escape that no responder took, offered by a window host to each shown
  // view of the frontmost controller, frontmost first: a view showing sheets
  // of its own closes the top one. True when handled.
  virtual bool escapeNotTaken(const KeyEvent& event) {
    (void)event;
    return false;
  }
  // A wheel or touchpad scroll over the view; true when handled, otherwise
  // the superview is asked.
  virtual bool scrollWheel(const ScrollWheelEvent& event) {
    (void)event;
    return false;
  }

  // Whether a recognizer of this view or of an ancestor may begin for a touch
  // that hits this view.
  virtual bool gestureRecognizerShouldBegin(const UIGestureRecognizer& recognizer) const {
    (void)recognizer;
    return true;
  }
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // Layout. A view in a window is laid out on the next turn of the main
  // queue after it asks (once, however often it asks).
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Solves pending constraints and lays out this subtree top-down.
  void layoutIfNeeded();
  // The default places the subviews that constraints position.
  virtual void layoutSubviews();
  virtual Size sizeThatFits(const Size& size) const;
  void sizeToFit();
  virtual Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
  void invalidateIntrinsicContentSize();
  // The smallest size the constraints allow (or the size closest to
  // `targetSize` with the given priorities), solved without changing frames.
  Size systemLayoutSizeFitting(
      const Size& targetSize,
      UILayoutPriority horizontalPriority = UILayoutPriorityFittingSizeLevel,
      UILayoutPriority verticalPriority = UILayoutPriorityFittingSizeLevel);

  UILayoutPriority contentHuggingPriority(UILayoutConstraintAxis axis) const;
  void setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
  UILayoutPriority contentCompressionResistancePriority(UILayoutConstraintAxis axis) const;
  void setContentCompressionResistancePriority(UILayoutPriority priority,
                                               UILayoutConstraintAxis axis);

  bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);

  // The active constraints this view holds (it is their nearest common
  // ancestor).
  const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const {
    return constraints_;
  }
  void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
  void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);

  // Safe area: how far the unsafe edges of the window (and the controllers'
  // additional insets) reach into this view.
  EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  virtual void safeAreaInsetsDidChange() {}
  std::shared_ptr<UILayoutGuide> safeAreaLayoutGuide();
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& margins);
  bool insetsLayoutMarginsFromSafeArea() const { return insetsMarginsFromSafeArea_; }
  void setInsetsLayoutMarginsFromSafeArea(bool insets);
  // The margins as the margins guide applies them (safe area added when asked).
  EdgeInsets effectiveLayoutMargins() const;
  std::shared_ptr<UILayoutGuide> layoutMarginsGuide();
  void addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide);
  void removeLayoutGuide(const UILayoutGuide* guide);
  const std::vector<std::shared_ptr<UILayoutGuide>>& layoutGuides() const { return guides_; }

  // Animations on the main queue's clock. Changes of alpha, frame, bounds,
  // centre, transform and background colour made inside `animations` are
  // animated; the model values change at once. The completion runs on the
  // main queue when the animation ends (true unless it was cut short).
  using Completion = std::function<void(bool finished)>;
  static void animate(double duration, const std::function<void()>& animations,
                      Completion completion = {});
  static void animate(double duration, double delay, UIViewAnimationOptions options,
                      const std::function<void()>& animations, Completion completion = {});
  static void animateWithSpring(double duration, double delay, double dampingRatio,
                                double initialVelocity, UIViewAnimationOptions options,
                                const std::function<void()>& animations,
                                Completion completion = {});
  static void performWithoutAnimation(const std::function<void()>& body);
  // What is on screen now, mid-animation included.
  double presentationAlpha() const;
  Point presentationCenter() const;
  Rect presentationBounds() const;
  AffineTransform presentationTransform() const;
  Rect presentationFrame() const;
  std::optional<Color> presentationBackgroundColor() const;

  // Accessibility.
  std::string accessibilityIdentifier;
  std::string accessibilityLabel;
  bool isAccessibilityElement = false;

  // The controller whose root view this is, if any.
  UIViewController* viewController() const { return viewController_; }

 protected:
  // Moves the bounds' origin without marking the picture changed; the caller
  // reports the move (setNeedsDisplayForMovedContent).
  void setBoundsOriginMovingPicture(const Point& origin);
  // Views that add or remove subviews themselves call this so inherited
  // values reach a new subtree.
  void refreshInheritedValues();
  // The safe area a root view starts from (windows: the screen's).
  virtual EdgeInsets rootSafeAreaInsets() const { return {}; }
  // Window-level traits for a root view (windows: their own style).
  virtual UITraitCollection rootTraitCollection() const { return {}; }

 private:
  friend class LayoutEngine;
  friend class UIViewController;
  friend class UIWindow;

  void insertSubviewAt(const std::shared_ptr<UIView>& view, std::size_t index);
  void detachFromSuperview(bool notifyWindow);
  void geometryChanged(bool sizeChanged);
  void notifyWindowMove(UIWindow* window, bool did);
  void notifyInheritedChanges(bool force);
  void layoutPass();
  void updateSafeArea();
  // Marks the area the view and its subviews cover in the window as changed.
  void displayChanged();
  void recordAnimation(const char* key, AnimatableValue from, AnimatableValue to,
                       std::function<void(UIView&, const AnimatableValue&)> setter);
  UIWindow* windowPointer() const;

  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool movingPicture_ = false;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  std::shared_ptr<CALayer> layer_;
  UIUserInterfaceStyle overrideStyle_ = UIUserInterfaceStyle::unspecified;
  bool userInteractionEnabled_ = true;
  std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
  bool needsLayout_ = true;
  std::array<UILayoutPriority, 2> hugging_{UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow};
  std::array<UILayoutPriority, 2> compression_{UILayoutPriorityDefaultHigh,
                                               UILayoutPriorityDefaultHigh};
  bool translatesMask_ = true;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  EdgeInsets safeAreaInsets_;
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  bool insetsMarginsFromSafeArea_ = true;
  std::shared_ptr<UILayoutGuide> safeAreaGuide_;
  std::shared_ptr<UILayoutGuide> marginsGuide_;
  std::vector<std::shared_ptr<UILayoutGuide>> guides_;
  UIViewController* viewController_ = nullptr;
  // Inherited values last announced to this view.
  std::optional<UITraitCollection> announcedTraits_;
  std::optional<Color> announcedTint_;
  // Layout engine bookkeeping.
  struct EngineState;
  std::unique_ptr<EngineState> engine_;
  std::uint64_t laidOutGeneration_ = 0;
};

}  // namespace tz
