/*
 * Draws the scroll view's two indicator bars. showIndicators makes a bar on first need, adds it as
 * a subview and shows it only when its axis has room to move. updateIndicators sizes and places
 * each shown bar from the content size, offset and adjusted insets. hideIndicatorsLater fades both
 * bars after a linger delay. A bar that is not wanted is hidden, not removed, and the same bar is
 * reused the next time it is wanted.
 */
#include <algorithm>

#include "uikit/scroll_indicator_metrics.h"
#include "uikit/scroll_view.h"

namespace tz {

namespace {

// Gap between a bar and the right or bottom edge of the bounds.
constexpr double kEdgeGap = 2;
constexpr double kFadeDuration = 0.2;

std::shared_ptr<UIView> makeIndicator(const char* identifier) {
  auto indicator = std::make_shared<UIView>();
  indicator->accessibilityIdentifier = identifier;
  indicator->setBackgroundColor(Color::white(0, 0.35));
  // Half the thickness as corner radius rounds the bar's ends fully.
  indicator->layer().cornerRadius = ScrollIndicatorMetrics::thickness / 2;
  indicator->setUserInteractionEnabled(false);
  return indicator;
}

// The indicator's length and its distance from the visible part's start.
std::pair<double, double> indicatorSpan(double visible, double content, double offset, double low,
                                        double high) {
  // The length is the visible share of the content, scaled to the visible length: visible 400 and
  // content 1600 give 100. Content shorter than the view gives the full visible length.
  double length = visible * visible / std::max(content, visible);
  // The lower bound is capped at `visible`, so clamp's low never exceeds its high when the view is
  // shorter than the minimum length.
  length = std::clamp(length, std::min(ScrollIndicatorMetrics::minimumLength, visible), visible);
  // With no scroll range the bar rests at the start, which also avoids dividing by zero.
  // Rubber-band offsets clamp to the ends. For example, offset 600 in 0..1200 gives 0.5, so start
  // is (400 - 100) * 0.5 = 150.
  double progress = high > low ? std::clamp((offset - low) / (high - low), 0.0, 1.0) : 0;
  return {length, (visible - length) * progress};
}

}  // namespace

void UIScrollView::showIndicators() {
  // Cancels a pending fade so that it cannot dim a bar that is being shown again.
  hideIndicatorsWork_.cancel();
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  auto show = [this](std::shared_ptr<UIView>& indicator, bool wanted, const char* identifier) {
    if (!wanted) {
      if (indicator) indicator->setHidden(true);
      return;
    }
    if (!indicator) indicator = makeIndicator(identifier);
    // Re-adds a bar that was never added or was taken out of the view.
    if (indicator->superview().get() != this) addSubview(indicator);
    indicator->setHidden(false);
    // Restores the alpha that an earlier fade set to 0.
    indicator->setAlpha(1);
  };
  show(horizontalIndicator_, showsHorizontalScrollIndicator && maximum.x > minimum.x,
       "scroll-indicator-horizontal");
  show(verticalIndicator_, showsVerticalScrollIndicator && maximum.y > minimum.y,
       "scroll-indicator-vertical");
  updateIndicators();
}

void UIScrollView::updateIndicators() {
  if (!horizontalIndicator_ && !verticalIndicator_) return;
  constexpr double thickness = ScrollIndicatorMetrics::thickness;
  EdgeInsets insets = adjustedContentInset();
  Rect box = bounds();
  Point offset = contentOffset();
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  Size content = contentSize();
  if (verticalIndicator_ && !verticalIndicator_->isHidden()) {
    double visible = std::max(0.0, box.size.height - insets.vertical());
    auto [length, start] = indicatorSpan(visible, content.height, offset.y, minimum.y, maximum.y);
    verticalIndicator_->setFrame(
        {box.maxX() - kEdgeGap - thickness, box.minY() + insets.top + start, thickness, length});
    // Keeps the bar above content subviews added after it.
    if (subviews().back() != verticalIndicator_) bringSubviewToFront(verticalIndicator_.get());
  }
  if (horizontalIndicator_ && !horizontalIndicator_->isHidden()) {
    double visible = std::max(0.0, box.size.width - insets.horizontal());
    auto [length, start] = indicatorSpan(visible, content.width, offset.x, minimum.x, maximum.x);
    horizontalIndicator_->setFrame(
        {box.minX() + insets.left + start, box.maxY() - kEdgeGap - thickness, length, thickness});
    if (subviews().back() != horizontalIndicator_) bringSubviewToFront(horizontalIndicator_.get());
  }
}

void UIScrollView::hideIndicatorsLater() {
  hideIndicatorsWork_.cancel();
  // The delayed work holds only weak references, so it skips bars destroyed in the meantime and
  // captures nothing of the scroll view.
  std::weak_ptr<UIView> horizontal = horizontalIndicator_;
  std::weak_ptr<UIView> vertical = verticalIndicator_;
  if (horizontal.expired() && vertical.expired()) return;
  hideIndicatorsWork_ =
      MainQueue::shared().asyncAfter(ScrollIndicatorMetrics::linger, [horizontal, vertical] {
        UIView::animate(kFadeDuration, [&] {
          if (auto indicator = horizontal.lock()) indicator->setAlpha(0);
          if (auto indicator = vertical.lock()) indicator->setAlpha(0);
        });
      });
}

void UIScrollView::flashScrollIndicators() {
  showIndicators();
  hideIndicatorsLater();
}

}  // namespace tz
