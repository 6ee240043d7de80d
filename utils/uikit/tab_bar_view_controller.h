#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utils/uikit/tab_bar_protocols.h"

namespace tz {

// Shows one child screen at a time and a bar that switches between them. The
// controller owns the selection; where the bar sits and how the content
// relates to it are fixed at construction.
class TabBarViewController : public UIViewController, public TabBarViewDelegate {
 public:
  // How the content area relates to the bar.
  struct ChildLayout {
    enum class Kind { barPinned, fullHeight };
    Kind kind = Kind::fullHeight;
    double contentOffset = 0;  // barPinned only

    static ChildLayout barPinned(double contentOffset) { return {Kind::barPinned, contentOffset}; }
    static ChildLayout fullHeight() { return {Kind::fullHeight, 0}; }
    friend bool operator==(const ChildLayout& a, const ChildLayout& b) {
      return a.kind == b.kind && (a.kind == Kind::fullHeight || a.contentOffset == b.contentOffset);
    }
  };

  // Where the bar sits: at the screen edge (top, bottom: reaching into the
  // unsafe area) or inside the safe area.
  enum class TabPivot { top, topSafeArea, bottom, bottomSafeArea };

  TabBarViewController(ChildLayout layout, bool inreasesSafeArea, TabPivot tabPivot,
                       std::shared_ptr<TabBarViewable> tabBarView, std::vector<TabBarItem> tabs);

  const std::vector<TabBarItem>& tabs() const { return tabs_; }
  // Keeps selectedIndex and shows the tab at it in the new list.
  void setTabs(std::vector<TabBarItem> tabs);

  std::weak_ptr<TabBarViewControllerDelegate> delegate;
  bool inreasesSafeArea() const { return inreasesSafeArea_; }
  int selectedIndex() const { return selectedIndex_; }
  const std::shared_ptr<UIView>& containerView() const { return containerView_; }
  const std::shared_ptr<TabBarViewable>& tabBarView() const { return tabBarView_; }
  const ChildLayout& layout() const { return layout_; }
  TabPivot tabPivot() const { return tabPivot_; }
  const std::shared_ptr<UIViewController>& showedController() const { return showedController_; }

  // Hands the bar its items and selects selectedIndex without animation.
  void reload();
  // An unknown id or index is reported as a soft assertion and changes nothing.
  // Before the view is loaded a selection only stores the index.
  void selectTabWithID(const std::string& id, bool animated);
  void selectTabAtIndex(int index, bool animated);
  // Replaces the shown child; never animates.
  void show(const std::shared_ptr<UIViewController>& child);

  std::optional<TabBarItem> selectedTab() const;
  std::optional<TabBarItem> tabWithID(const std::string& id) const;
  std::optional<int> indexOfTab(const std::string& id) const;

  // A bar tap.
  void didSelectItem(TabBarViewable& bar, TabBarItemViewable& item, int index) override;

  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override;
  bool prefersHomeIndicatorAutoHidden() const override;
  std::shared_ptr<UIViewController> childForStatusBarHidden() const override {
    return showedController_;
  }
  std::shared_ptr<UIViewController> childForStatusBarStyle() const override {
    return showedController_;
  }
  std::shared_ptr<UIViewController> childForHomeIndicatorAutoHidden() const override {
    return showedController_;
  }
  std::shared_ptr<UIViewController> childForScreenEdgesDeferringSystemGestures() const override {
    return showedController_;
  }

 private:
  void activateContainerConstraints();
  void activateBarConstraints();

  std::vector<TabBarItem> tabs_;
  bool inreasesSafeArea_;
  int selectedIndex_ = 0;
  std::shared_ptr<UIView> containerView_;
  std::shared_ptr<TabBarViewable> tabBarView_;
  ChildLayout layout_;
  TabPivot tabPivot_;
  std::shared_ptr<UIViewController> showedController_;
};

}  // namespace tz
