#pragma once

#include <memory>
#include <vector>

#include "uikit/stack_view.h"
#include "utils/uikit/tab_bar_protocols.h"

namespace tz::testing {

// A bar of items in an equal-width row that reports taps and records the
// selections it is told.
class RowTabBar : public TabBarViewable {
 public:
  explicit RowTabBar(double height) : height_(height), row_(std::make_shared<UIStackView>()) {
    row_->setDistribution(UIStackView::Distribution::fillEqually);
    // Turning off autoresizing masks lets the anchor constraints added in setItems size and place
    // the row.
    row_->setTranslatesAutoresizingMaskIntoConstraints(false);
  }

  // The delegate is held weakly, so this is null once it is gone, and tap handlers then report
  // nothing.
  std::shared_ptr<TabBarViewDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarViewDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::vector<std::shared_ptr<TabBarItemViewable>> items() const override { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItemViewable>> items) override {
    // The row is pinned only on the first call; later calls find it already inside this bar and
    // add no duplicate constraints.
    if (row_->superview().get() != this) {
      addSubview(row_);
      NSLayoutConstraint::activate({
          row_->leftAnchor().constraintEqualTo(leftAnchor()),
          row_->rightAnchor().constraintEqualTo(rightAnchor()),
          row_->topAnchor().constraintEqualTo(topAnchor()),
          row_->heightAnchor().constraintEqualToConstant(height_),
      });
    }
    for (const auto& old : items_) old->removeFromSuperview();
    items_ = std::move(items);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      row_->addArrangedSubview(items_[i]);
      // The handler holds the bar weakly so it never keeps the bar alive; a tap after the bar is
      // gone does nothing.
      std::weak_ptr<RowTabBar> weak = std::static_pointer_cast<RowTabBar>(sharedView());
      // Captured by value, so each handler reports its own position: the third item reports 2.
      int index = static_cast<int>(i);
      items_[i]->setTapHandler([weak, index](TabBarItemViewable& item) {
        auto bar = weak.lock();
        if (!bar) return;
        if (auto listener = bar->delegate()) listener->didSelectItem(*bar, item, index);
      });
    }
  }
  double height() const override { return height_; }
  void select(int index, bool animated) override {
    // Every call is recorded, even for an index no item has, which leaves all items normal.
    selections.push_back({index, animated});
    for (std::size_t i = 0; i < items_.size(); ++i) {
      items_[i]->setState(static_cast<int>(i) == index ? TabBarItemState::selected
                                                       : TabBarItemState::normal);
    }
  }

  struct Selection {
    int index;
    bool animated;
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  std::vector<Selection> selections;

 private:
  double height_;
  std::shared_ptr<UIStackView> row_;
  std::weak_ptr<TabBarViewDelegate> delegate_;
  std::vector<std::shared_ptr<TabBarItemViewable>> items_;
};

}  // namespace tz::testing
