/*
 * Builds an alert's title-and-message header as a scroll view, so long text can scroll when the
 * window is too short to show all of it. make adds a wrapping, centred label for each text that is
 * present. heights measures both labels at a width and caches the result for that width.
 * intrinsicContentSize and layoutSubviews both read those measurements, and layoutSubviews records
 * each new width and invalidates the intrinsic size so Auto Layout asks for the height again.
 */
#include "uikit/detail/alert_header_view.h"

#include <algorithm>

namespace tz::detail {
namespace {

constexpr double kSpacing = 4;
// The width measured before layout has given one.
constexpr double kFirstGuessWidth = 270;

}  // namespace

std::shared_ptr<UILabel> alertHeaderLabel(const std::string& text, const Font& font,
                                          const Color& color) {
  auto label = std::make_shared<UILabel>();
  label->setFont(font);
  label->setTextColor(color);
  // Zero lines lets the text wrap without limit, so sizeThatFits reports the full wrapped height.
  label->setNumberOfLines(0);
  label->textAlignment = TextAlignment::center;
  label->setText(text);
  return label;
}

AlertHeaderView::AlertHeaderView(const Look& look) : look_(look) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);
  showsHorizontalScrollIndicator = false;
  bounces = false;
  // Shorter than its text when the window is short; the buttons keep theirs.
  setContentHuggingPriority(UILayoutPriorityDefaultHigh, UILayoutConstraintAxis::vertical);
  setContentCompressionResistancePriority(UILayoutPriorityDefaultHigh - 50,
                                          UILayoutConstraintAxis::vertical);
}

std::shared_ptr<AlertHeaderView> AlertHeaderView::make(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& message,
                                                       const Look& look) {
  auto view = std::make_shared<AlertHeaderView>(look);
  if (title) {
    view->title_ = alertHeaderLabel(*title, look.titleFont, look.color);
    view->addSubview(view->title_);
  }
  if (message) {
    view->message_ = alertHeaderLabel(*message, look.messageFont, look.color);
    view->addSubview(view->message_);
  }
  return view;
}

const AlertHeaderView::Heights& AlertHeaderView::heights(double width) const {
  // The cache is keyed on the exact width; any other width measures both labels again.
  if (heights_.width == width) return heights_;
  const double textWidth = std::max(0.0, width - look_.margins.left - look_.margins.right);
  heights_.width = width;
  heights_.title = title_ ? title_->sizeThatFits({textWidth, 0}).height : 0;
  heights_.message = message_ ? message_->sizeThatFits({textWidth, 0}).height : 0;
  // For example, top and bottom margins of 19 with a title 22 high and a message 16 high give 19 +
  // 22 + 16 + 19 + 4 spacing = 80.
  heights_.content = look_.margins.top + heights_.title + heights_.message + look_.margins.bottom;
  if (title_ && message_) heights_.content += kSpacing;
  return heights_;
}

Size AlertHeaderView::intrinsicContentSize() const {
  // Before the first layout there is no real width, so the height is measured at kFirstGuessWidth;
  // layoutSubviews invalidates it later at the true width.
  return {noIntrinsicMetric, heights(laidOutWidth_ > 0 ? laidOutWidth_ : kFirstGuessWidth).content};
}

void AlertHeaderView::layoutSubviews() {
  const double width = bounds().size.width;
  const Heights& measured = heights(width);
  const double textWidth = std::max(0.0, width - look_.margins.left - look_.margins.right);
  double y = look_.margins.top;
  if (title_) {
    title_->setFrame({look_.margins.left, y, textWidth, measured.title});
    y += measured.title + kSpacing;
  }
  if (message_) message_->setFrame({look_.margins.left, y, textWidth, measured.message});
  setContentSize({width, measured.content});
  if (width > 0 && width != laidOutWidth_) {
    laidOutWidth_ = width;
    invalidateIntrinsicContentSize();
  }
  // When the content shrinks under the scroll position, the offset is pulled back to the last
  // valid one: content 300 high in bounds 200 high gives 100, so an offset of 150 becomes 100.
  const double bottom = std::max(0.0, measured.content - bounds().size.height);
  if (contentOffset().y > bottom) setContentOffset({0, bottom});
  UIScrollView::layoutSubviews();
}

}  // namespace tz::detail
