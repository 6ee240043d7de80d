#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

enum class TabBarItemState { selected, normal };

class TabBarItemViewable;
class TabBarViewable;

// A view standing for one tab in the bar.
class TabBarItemViewable : public UIView {
 public:
  using TapHandler = std::function<void(TabBarItemViewable& item)>;
  using UIView::UIView;

  virtual TabBarItemState state() const = 0;
  // Restyles the item.
  virtual void setState(TabBarItemState state) = 0;
  virtual const TapHandler& tapHandler() const = 0;
  virtual void setTapHandler(TapHandler handler) = 0;
};

// Told by the bar which item was tapped.
class TabBarViewDelegate {
 public:
  virtual ~TabBarViewDelegate() = default;
  virtual void didSelectItem(TabBarViewable& bar, TabBarItemViewable& item, int index) = 0;
};

// The bar: places its items, reports taps to its delegate (through each
// item's tap handler) and shows the selection it is told; it never changes
// its selection on a tap.
class TabBarViewable : public UIView {
 public:
  using UIView::UIView;

  // Held weakly.
  virtual std::shared_ptr<TabBarViewDelegate> delegate() const = 0;
  virtual void setDelegate(std::weak_ptr<TabBarViewDelegate> delegate) = 0;
  virtual std::vector<std::shared_ptr<TabBarItemViewable>> items() const = 0;
  virtual void setItems(std::vector<std::shared_ptr<TabBarItemViewable>> items) = 0;
  // The bar's height without any safe-area part.
  virtual double height() const = 0;
  // The item at the index becomes selected, every other one normal.
  virtual void select(int index, bool animated) = 0;
};

// One tab: its identity, its screen and its view in the bar.
struct TabBarItem {
  std::string id;
  std::shared_ptr<UIViewController> viewController;
  std::shared_ptr<TabBarItemViewable> itemView;

  // Tabs are identified by id.
  friend bool operator==(const TabBarItem& a, const TabBarItem& b) { return a.id == b.id; }
};

class TabBarViewController;

// Told about taps on the bar's tabs.
class TabBarViewControllerDelegate {
 public:
  virtual ~TabBarViewControllerDelegate() = default;
  // A tab other than the selected one was tapped (before the switch).
  virtual void didSelectTab(TabBarViewController& controller, const TabBarItem& tab) = 0;
  // The selected tab was tapped again.
  virtual void didReselectTab(TabBarViewController& controller, const TabBarItem& tab) = 0;
};

}  // namespace tz
