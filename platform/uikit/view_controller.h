#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/option_set.h"
#include "graphics/geometry.h"
#include "uikit/sheet_presentation_controller.h"
#include "uikit/trait_collection.h"
#include "uikit/transitioning.h"
#include "uikit/view.h"

namespace tz {

class UINavigationController;
class ControllerTransition;

enum class UIModalPresentationStyle {
  automatic,
  fullScreen,
  pageSheet,
  formSheet,
  currentContext,
  custom,
  overFullScreen,
  overCurrentContext,
  popover,
  none,
};

enum class UIModalTransitionStyle { coverVertical, flipHorizontal, crossDissolve, partialCurl };
enum class UIStatusBarStyle { defaultStyle, lightContent, darkContent };

// The edges of a rectangle, combined as a set.
struct UIRectEdge : OptionSet<UIRectEdge, std::uint8_t> {
  static constexpr UIRectEdge top() { return {1u << 0}; }
  static constexpr UIRectEdge left() { return {1u << 1}; }
  static constexpr UIRectEdge bottom() { return {1u << 2}; }
  static constexpr UIRectEdge right() { return {1u << 3}; }
  static constexpr UIRectEdge all() { return {0x0F}; }
};

// The regions whose insets a hosted view keeps clear of: the container's
// safe area, the keyboard, or both (a controller's default).
struct UISafeAreaRegions : OptionSet<UISafeAreaRegions, unsigned> {
  static constexpr UISafeAreaRegions container() { return {1}; }
  static constexpr UISafeAreaRegions keyboard() { return {2}; }
  static constexpr UISafeAreaRegions all() { return {3}; }
};

// Manages one screen's view: loads it lazily, tells it when it appears and
// disappears, holds child controllers and presents others modally.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
 public:
  using Completion = std::function<void()>;
  using SheetPresentationController = UISheetPresentationController;
  using SafeAreaRegions = UISafeAreaRegions;
  enum class AppearanceState { disappeared, appearing, appeared, disappearing };

  UIViewController();
  virtual ~UIViewController();
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;

  // The view, loaded on first use (loadView, then viewDidLoad).
  std::shared_ptr<UIView> view();
  std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded() { view(); }
  void setView(std::shared_ptr<UIView> view);
  // Makes a plain view the size of the main screen; subclasses set their own.
  virtual void loadView();
  virtual void viewDidLoad() {}

  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
    (void)previous;
  }
  UITraitCollection traitCollection() const;
  AppearanceState appearanceState() const { return appearance_; }
  // Drives the appearance callbacks by hand (containers do); they are passed
  // on to the children whose views are inside this one.
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();

  std::string title;

  // Containment.
  std::shared_ptr<UIViewController> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<UIViewController>>& children() const { return children_; }
  // Adds the child and sends it willMove(toParent: this).
  void addChild(const std::shared_ptr<UIViewController>& child);
  // Removes it from its parent and sends it didMove(toParent: none).
  void removeFromParent();
  virtual void willMoveToParent(UIViewController* parent);
  virtual void didMoveToParent(UIViewController* parent) { (void)parent; }
  bool isMovingToParent() const { return movingToParent_; }
  bool isMovingFromParent() const { return movingFromParent_; }
  // The nearest navigation controller among this controller and its parents.
  UINavigationController* navigationController() const;

  // Presentation. The completion follows the animation on the main queue, or
  // runs inside the call when nothing animates.
  void present(const std::shared_ptr<UIViewController>& controller, bool animated,
               Completion completion = {});
  // Dismisses what this controller presents, or this controller when it is
  // presented itself.
  void dismiss(bool animated, Completion completion = {});
  std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  UIModalPresentationStyle modalPresentationStyle = UIModalPresentationStyle::automatic;
  UIModalTransitionStyle modalTransitionStyle = UIModalTransitionStyle::coverVertical;
  // Held weakly, as the platform does.
  std::weak_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate;
  // True stops the user from dismissing the presented controller by a gesture.
  bool isModalInPresentation() const { return modalInPresentation_; }
  void setModalInPresentation(bool value) { modalInPresentation_ = value; }
  // The sheet settings, only while the style is page sheet or form sheet;
  // kept when the style changes away and back.
  UISheetPresentationController* sheetPresentationController();
  // The regions the controller's content keeps clear of.
  UISafeAreaRegions safeAreaRegions() const { return safeAreaRegions_; }
  void setSafeAreaRegions(UISafeAreaRegions regions) { safeAreaRegions_ = regions; }
  // The coordinator of the transition this controller (or a parent) is in.
  std::shared_ptr<UIViewControllerTransitionCoordinator> transitionCoordinator() const;

  // Safe area.
  EdgeInsets additionalSafeAreaInsets() const { return additionalSafeAreaInsets_; }
  void setAdditionalSafeAreaInsets(const EdgeInsets& insets);

  // Status bar, home indicator and system gestures.
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual UIStatusBarStyle preferredStatusBarStyle() const {
    return UIStatusBarStyle::defaultStyle;
  }
  virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
  virtual int preferredScreenEdgesDeferringSystemGestures() const { return 0; }
  virtual std::shared_ptr<UIViewController> childForStatusBarHidden() const { return nullptr; }
  virtual std::shared_ptr<UIViewController> childForStatusBarStyle() const { return nullptr; }
  virtual std::shared_ptr<UIViewController> childForHomeIndicatorAutoHidden() const {
    return nullptr;
  }
  virtual std::shared_ptr<UIViewController> childForScreenEdgesDeferringSystemGestures() const {
    return nullptr;
  }
  void setNeedsStatusBarAppearanceUpdate();
  void setNeedsUpdateOfHomeIndicatorAutoHidden();
  void setNeedsUpdateOfScreenEdgesDeferringSystemGestures();
  // How often each update was asked for (the window reads the answers).
  int statusBarAppearanceUpdates() const { return statusBarUpdates_; }
  int homeIndicatorUpdates() const { return homeIndicatorUpdates_; }
  int screenEdgesUpdates() const { return screenEdgesUpdates_; }

  // The style this controller's view and its children use.
  UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
  void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);

 protected:
  // Insets a container adds to a child's safe area (a navigation bar).
  void setContainerSafeAreaInsets(const EdgeInsets& insets);

 private:
  friend class UIView;
  friend class UIWindow;
  friend class ControllerTransition;
  friend class UINavigationController;
  friend struct PresentationSteps;

  void rootViewWindowChanged(bool inWindow);
  void forwardAppearance(bool begin, bool isAppearing, bool animated);
  EdgeInsets totalExtraSafeAreaInsets() const;

  std::shared_ptr<UIView> view_;
  std::weak_ptr<UIViewController> parent_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  std::shared_ptr<UIView> presentationContainer_;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool movingToParent_ = false;
  bool movingFromParent_ = false;
  AppearanceState appearance_ = AppearanceState::disappeared;
  std::optional<bool> pendingAppearing_;
  bool pendingAnimated_ = false;
  EdgeInsets additionalSafeAreaInsets_;
  EdgeInsets containerSafeAreaInsets_;
  // Held while a transition runs; the transition lets go when it ends.
  std::shared_ptr<ControllerTransition> transition_;
  int statusBarUpdates_ = 0;
  int homeIndicatorUpdates_ = 0;
  int screenEdgesUpdates_ = 0;
  UIUserInterfaceStyle overrideStyle_ = UIUserInterfaceStyle::unspecified;
  bool modalInPresentation_ = false;
  std::unique_ptr<UISheetPresentationController> sheet_;
  UISafeAreaRegions safeAreaRegions_ = UISafeAreaRegions::all();
};

}  // namespace tz
