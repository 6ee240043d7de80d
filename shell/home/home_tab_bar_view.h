#pragma once

#include <memory>
#include <vector>

#include "uikit/stack_view.h"
#include "utils/uikit/tab_bar_protocols.h"

namespace tz {

// The home scene's tab bar: the items side by side over a blurred, tinted
// background that is hidden on the tabs listed as transparent. Taps go to
// the delegate; the selection is only what the delegate tells `select`.
class HomeTabBarView : public TabBarViewable {
 public:
  static std::shared_ptr<HomeTabBarView> make(bool showsUnderline,
                                              std::vector<int> transparentItemsIndices,
                                              double height);

  std::shared_ptr<TabBarViewDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarViewDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::vector<std::shared_ptr<TabBarItemViewable>> items() const override { return items_; }
  // Installs the tap handlers and rebuilds the row.
  void setItems(std::vector<std::shared_ptr<TabBarItemViewable>> items) override;
  double height() const override { return height_; }
  // Immediate; the flag has no effect.
  void select(int index, bool animated) override;

  const std::shared_ptr<UIStackView>& stackView() const { return stackView_; }
  const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<UIView>& underlineView() const { return underlineView_; }
  const std::vector<int>& transparentItemsIndices() const { return transparentItemsIndices_; }

 private:
  HomeTabBarView(std::vector<int> transparentItemsIndices, double height);
  void build(bool showsUnderline);

  std::weak_ptr<TabBarViewDelegate> delegate_;
  double height_;
  std::vector<std::shared_ptr<TabBarItemViewable>> items_;
  std::shared_ptr<UIStackView> stackView_;
  std::shared_ptr<UIView> backgroundView_;
  std::shared_ptr<UIView> underlineView_;
  std::vector<int> transparentItemsIndices_;
};

}  // namespace tz
