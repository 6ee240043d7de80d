/*
 * Builds the home tab bar: a blurred, tinted backdrop pinned to all four edges, an optional
 * one-pixel line along the top, and a horizontal row of equal-width items inside the safe area.
 * `make` constructs the bar and then calls `build`. `setItems` may run many times and swaps in a
 * new row each time. Taps reach the delegate through a weak reference to the bar, together with
 * the item's index. `select` then marks that one item and hides the backdrop when its index is
 * listed as transparent.
 */
#include "shell/home/home_tab_bar_view.h"

#include <algorithm>

#include "app/resources/asset_symbols.h"
#include "swiftui/view.h"
#include "uikit/layout_constraint.h"
#include "uikit/system_colors.h"
#include "utils/swiftui/backdrop_blur_view.h"
#include "utils/swiftui/view_helpers.h"
#include "utils/uikit/auto_layout.h"
#include "utils/uikit/screen_metrics.h"

namespace tz {

namespace {

// Radius handed to the BackdropBlurView.
constexpr double kBlurRadius = 15;
constexpr double kTintOpacity = 0.65;
constexpr double kSideInset = 15;

// The blurred backdrop under a tint of the primary background.
std::shared_ptr<UIView> makeBackground() {
  // The tint sits behind the blur layer. Both layers ignore the safe area, so the backdrop reaches
  // the screen edges while the items stay inside them.
  const Color tint = AssetSymbols::backgroundPrimary().color().withAlphaComponent(kTintOpacity);
  ui::View blur = ui::View(BackdropBlurView{kBlurRadius, true})
                      .background(ui::View(tint).ignoresSafeArea())
                      .ignoresSafeArea();
  // Hosted with a clear colour, so only the blur and tint layers show.
  return hostedView(blur, Color::clear());
}

}  // namespace

// Starts with a zero frame because Auto Layout sizes the bar. `stackView_` starts as an empty
// stack, so the first `setItems` always has an old row it can remove.
HomeTabBarView::HomeTabBarView(std::vector<int> transparentItemsIndices, double height)
    : TabBarViewable(Rect::zero()),
      height_(height),
      stackView_(std::make_shared<UIStackView>()),
      backgroundView_(makeBackground()),
      underlineView_(std::make_shared<UIView>()),
      transparentItemsIndices_(std::move(transparentItemsIndices)) {
  underlineView_->setBackgroundColor(opaqueSeparatorColor());
}

// The constructor is private, so every bar comes from here and is owned by a shared_ptr.
// `setItems` relies on that when it takes a weak pointer from `sharedView()`.
std::shared_ptr<HomeTabBarView> HomeTabBarView::make(bool showsUnderline,
                                                     std::vector<int> transparentItemsIndices,
                                                     double height) {
  std::shared_ptr<HomeTabBarView> bar(
      new HomeTabBarView(std::move(transparentItemsIndices), height));
  bar->build(showsUnderline);
  return bar;
}

void HomeTabBarView::build(bool showsUnderline) {
  // Added first, so the underline and the row, which are added later, are drawn above it.
  addSubview(backgroundView_);
  backgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      backgroundView_->topAnchor().constraintEqualTo(topAnchor()),
      backgroundView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
      backgroundView_->leftAnchor().constraintEqualTo(leftAnchor()),
      backgroundView_->rightAnchor().constraintEqualTo(rightAnchor()),
  });
  // Without the underline, `underlineView_` is still created but is never added to the bar.
  if (!showsUnderline) return;
  addSubview(underlineView_);
  underlineView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // A line one screen pixel high along the top edge, as wide as the bar.
  NSLayoutConstraint::activate({
      underlineView_->topAnchor().constraintEqualTo(topAnchor()),
      underlineView_->leftAnchor().constraintEqualTo(leftAnchor()),
      underlineView_->widthAnchor().constraintEqualTo(widthAnchor()),
      underlineView_->heightAnchor().constraintEqualToConstant(screenPixel()),
  });
}

void HomeTabBarView::setItems(std::vector<std::shared_ptr<TabBarItemViewable>> items) {
  items_ = std::move(items);
  // The tap handlers are stored on items the bar holds, so they capture only a weak pointer to the
  // bar and do not keep it alive.
  std::weak_ptr<HomeTabBarView> weak = std::static_pointer_cast<HomeTabBarView>(sharedView());
  std::vector<std::shared_ptr<UIView>> arranged;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Each handler captures its own index by value; for example, a tap on the third item reports
    // 2.
    const int index = static_cast<int>(i);
    items_[i]->setTapHandler([weak, index](TabBarItemViewable& item) {
      auto bar = weak.lock();
      // A tap is dropped when the bar is gone or when it has no delegate.
      if (!bar) return;
      if (auto listener = bar->delegate()) listener->didSelectItem(*bar, item, index);
    });
    arranged.push_back(items_[i]);
  }

  // `fillEqually` splits the row's width evenly. For example, a 375-point safe area minus two
  // 15-point insets leaves 345 points, so four items get 86.25 points each.
  auto row = std::make_shared<UIStackView>(arranged);
  row->setAxis(UILayoutConstraintAxis::horizontal);
  row->setDistribution(UIStackView::Distribution::fillEqually);
  // The old row leaves the view, together with its constraints, so repeated calls never stack rows
  // on top of each other.
  stackView_->removeFromSuperview();
  stackView_ = row;
  addSubview(row);
  row->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto guide = safeAreaLayoutGuide();
  // The row spans the safe area vertically and sits 15 points in from each side; the right
  // constant is negative because it measures inward.
  NSLayoutConstraint::activate({
      row->topAnchor().constraintEqualTo(guide->topAnchor()),
      row->bottomAnchor().constraintEqualTo(guide->bottomAnchor()),
      row->leftAnchor().constraintEqualTo(guide->leftAnchor(), kSideInset),
      row->rightAnchor().constraintEqualTo(guide->rightAnchor(), -kSideInset),
  });
}

void HomeTabBarView::select(int index, bool animated) {
  (void)animated;
  // Every item is reset. An index outside the items leaves all of them in the normal state.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i]->setState(static_cast<int>(i) == index ? TabBarItemState::selected
                                                     : TabBarItemState::normal);
  }
  // Transparency depends only on the index, whether or not an item exists at that index.
  const bool transparent =
      std::find(transparentItemsIndices_.begin(), transparentItemsIndices_.end(), index) !=
      transparentItemsIndices_.end();
  backgroundView_->setHidden(transparent);
}

}  // namespace tz
