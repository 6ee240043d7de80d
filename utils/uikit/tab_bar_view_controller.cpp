/*
 * A container controller that shows one child controller per tab, above or below a tab bar view it
 * is given. The tab list, selected index and shown child live here. The bar only reports taps,
 * through didSelectItem, and shows the selection it is told. Nothing is placed before viewDidLoad,
 * which sets the constraints, makes this controller the bar's delegate and calls reload. Before
 * the view loads, selecting a tab only stores its index.
 */
#include "utils/uikit/tab_bar_view_controller.h"

#include "utils/core/soft_assertion.h"
#include "utils/uikit/auto_layout.h"
#include "utils/uikit/child_embedding.h"

namespace tz {

TabBarViewController::TabBarViewController(ChildLayout layout, bool inreasesSafeArea,
                                           TabPivot tabPivot,
                                           std::shared_ptr<TabBarViewable> tabBarView,
                                           std::vector<TabBarItem> tabs)
    : tabs_(std::move(tabs)),
      inreasesSafeArea_(inreasesSafeArea),
      containerView_(std::make_shared<UIView>()),
      tabBarView_(std::move(tabBarView)),
      layout_(layout),
      tabPivot_(tabPivot) {}

void TabBarViewController::setTabs(std::vector<TabBarItem> tabs) {
  tabs_ = std::move(tabs);
  reload();
}

void TabBarViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto root = view();
  addSubviews(*root, {containerView_, tabBarView_});

  containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      containerView_->leftAnchor().constraintEqualTo(root->leftAnchor()),
      containerView_->rightAnchor().constraintEqualTo(root->rightAnchor()),
  });
  activateContainerConstraints();

  tabBarView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // shared_from_this requires that the controller is already owned by a shared_ptr when its view
  // loads.
  tabBarView_->setDelegate(std::static_pointer_cast<TabBarViewController>(shared_from_this()));
  NSLayoutConstraint::activate({
      tabBarView_->widthAnchor().constraintEqualTo(root->widthAnchor()),
      tabBarView_->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
  });
  // reload comes after every constraint, so the first child is embedded into a container that is
  // already placed.
  activateBarConstraints();

  reload();
}

void TabBarViewController::activateContainerConstraints() {
  auto root = view();
  auto& container = *containerView_;
  bool bottomPivot = tabPivot_ == TabPivot::bottom || tabPivot_ == TabPivot::bottomSafeArea;
  // fullHeight lets the container run under the bar. Otherwise it stops contentOffset short of the
  // bar. Example: offset 8 with a bottom pivot puts the container's bottom 8 points above the
  // bar's top.
  if (layout_.kind == ChildLayout::Kind::fullHeight) {
    NSLayoutConstraint::activate({
        container.topAnchor().constraintEqualTo(root->topAnchor()),
        container.bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
  } else if (bottomPivot) {
    NSLayoutConstraint::activate({
        container.topAnchor().constraintEqualTo(root->topAnchor()),
        container.bottomAnchor().constraintEqualTo(tabBarView_->topAnchor(),
                                                   -layout_.contentOffset),
    });
  } else {
    NSLayoutConstraint::activate({
        container.topAnchor().constraintEqualTo(tabBarView_->bottomAnchor(), layout_.contentOffset),
        container.bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
  }
}

void TabBarViewController::activateBarConstraints() {
  auto root = view();
  auto safe = root->safeAreaLayoutGuide();
  auto& bar = *tabBarView_;
  double h = bar.height();
  switch (tabPivot_) {
    // Runs from the very top of the root to h below the safe-area top, so the bar also covers the
    // status-bar area. Example: safe top 47 and h 49 give a bar from 0 to 96.
    case TabPivot::top:
      NSLayoutConstraint::activate({
          bar.topAnchor().constraintEqualTo(root->topAnchor()),
          bar.bottomAnchor().constraintEqualTo(safe->topAnchor(), h),
      });
      break;
    // Exactly h high, starting at the safe-area top.
    case TabPivot::topSafeArea:
      NSLayoutConstraint::activate({
          bar.topAnchor().constraintEqualTo(safe->topAnchor()),
          bar.bottomAnchor().constraintEqualTo(safe->topAnchor(), h),
      });
      break;
    // Starts h above the safe-area bottom and runs to the root's bottom, so it also covers the
    // area below the safe area.
    case TabPivot::bottom:
      NSLayoutConstraint::activate({
          bar.topAnchor().constraintEqualTo(safe->bottomAnchor(), -h),
          bar.bottomAnchor().constraintEqualTo(root->bottomAnchor()),
      });
      break;
    case TabPivot::bottomSafeArea:
      NSLayoutConstraint::activate({
          bar.topAnchor().constraintEqualTo(safe->bottomAnchor(), -h),
          bar.bottomAnchor().constraintEqualTo(safe->bottomAnchor()),
      });
      break;
  }
}

void TabBarViewController::reload() {
  std::vector<std::shared_ptr<TabBarItemViewable>> items;
  items.reserve(tabs_.size());
  for (const auto& tab : tabs_) items.push_back(tab.itemView);
  tabBarView_->setItems(std::move(items));
  // The stored index is shown again without animation. With an empty tab list, or an index now out
  // of range, this only raises a soft assertion.
  selectTabAtIndex(selectedIndex_, false);
}

void TabBarViewController::selectTabWithID(const std::string& id, bool animated) {
  auto index = indexOfTab(id);
  if (!index) {
    // An unknown id changes nothing besides the soft assertion.
    softAssertionFailure("Failed to select tab with id", "unknown tab id: " + id);
    return;
  }
  selectTabAtIndex(*index, animated);
}

void TabBarViewController::selectTabAtIndex(int index, bool animated) {
  // Out-of-range indices leave selectedIndex_ unchanged.
  if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) {
    softAssertionFailure("Failed to select tab at index",
                         "unknown tab index: " + std::to_string(index));
    return;
  }
  selectedIndex_ = index;
  // Before the view loads only the index is kept; loading shows that tab.
  if (!isViewLoaded()) return;
  tabBarView_->select(index, animated);
  show(tabs_[static_cast<std::size_t>(index)].viewController);
}

void TabBarViewController::show(const std::shared_ptr<UIViewController>& child) {
  // The previous child is detached before the new one is embedded.
  if (auto shown = showedController_) detachFromParent(*shown);
  embedInContainer(*this, child, containerView_);
  showedController_ = child;
  if (layout_.kind == ChildLayout::Kind::fullHeight && inreasesSafeArea_) {
    EdgeInsets insets = child->additionalSafeAreaInsets();
    // Only the bottom edge is set, and it is set to the bar's height, not added to the old value;
    // the other edges are kept.
    insets.bottom = tabBarView_->height();
    child->setAdditionalSafeAreaInsets(insets);
  }
  // The system queries that follow read showedController_, which is already the new child.
  setNeedsStatusBarAppearanceUpdate();
  setNeedsUpdateOfHomeIndicatorAutoHidden();
  setNeedsUpdateOfScreenEdgesDeferringSystemGestures();
}

std::optional<TabBarItem> TabBarViewController::selectedTab() const {
  // nullopt when the list no longer covers the stored index, for example after setTabs with fewer
  // tabs.
  if (selectedIndex_ < 0 || static_cast<std::size_t>(selectedIndex_) >= tabs_.size()) {
    return std::nullopt;
  }
  return tabs_[static_cast<std::size_t>(selectedIndex_)];
}

std::optional<TabBarItem> TabBarViewController::tabWithID(const std::string& id) const {
  auto index = indexOfTab(id);
  if (!index) return std::nullopt;
  return tabs_[static_cast<std::size_t>(*index)];
}

std::optional<int> TabBarViewController::indexOfTab(const std::string& id) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    // With duplicate ids, the first tab with that id wins.
    if (tabs_[i].id == id) return static_cast<int>(i);
  }
  return std::nullopt;
}

void TabBarViewController::didSelectItem(TabBarViewable& bar, TabBarItemViewable& item, int index) {
  (void)bar;
  (void)item;
  if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) return;
  // Keeps this controller alive while the delegate callbacks run.
  auto keep = shared_from_this();
  auto listener = delegate.lock();
  // A copy, so the delegate may change tabs_ during its callback without affecting this tab.
  TabBarItem tab = tabs_[static_cast<std::size_t>(index)];
  if (index == selectedIndex_) {
    if (listener) listener->didReselectTab(*this, tab);
    return;
  }
  // The delegate hears about the switch before the child changes. A reselected tab only reaches
  // the delegate, with no switch.
  if (listener) listener->didSelectTab(*this, tab);
  selectedIndex_ = index;
  selectTabAtIndex(index, true);
}

bool TabBarViewController::prefersStatusBarHidden() const {
  // With no child shown, the status bar is hidden.
  return showedController_ ? showedController_->prefersStatusBarHidden() : true;
}

bool TabBarViewController::prefersHomeIndicatorAutoHidden() const {
  return showedController_ ? showedController_->prefersHomeIndicatorAutoHidden() : true;
}

}  // namespace tz
