#include "uikit/label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/text_measurer.h"

namespace tz {

UILabel::UILabel(const Rect& frame) : UIView(frame) {
  setUserInteractionEnabled(false);
  isAccessibilityElement = true;
  setContentHuggingPriority(251, UILayoutConstraintAxis::horizontal);
  setContentHuggingPriority(251, UILayoutConstraintAxis::vertical);
}

void UILabel::setText(std::string text) {
  if (text == text_ && !attributedText_) return;
  // The accessibility label follows the text unless it was set apart.
  if (accessibilityLabel.empty() || accessibilityLabel == text_) accessibilityLabel = text;
  text_ = std::move(text);
  attributedText_.reset();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UILabel::setAttributedText(std::optional<AttributedString> text) {
  attributedText_ = std::move(text);
  if (attributedText_) text_ = attributedText_->string();
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UILabel::setFont(const Font& font) {
  font_ = font;
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
  numberOfLines_ = std::max(0, lines);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UILabel::setPreferredMaxLayoutWidth(double width) {
  preferredMaxLayoutWidth_ = std::max(0.0, width);
  invalidateIntrinsicContentSize();
}

AttributedString UILabel::displayedText() const {
  if (attributedText_) return *attributedText_;
  TextAttributes attributes;
  attributes.font = font_;
  attributes.foregroundColor = textColor_;
  attributes.paragraphStyle = ParagraphStyle{textAlignment, 0};
  return AttributedString(text_, attributes);
}

namespace {

// The height of one laid-out line of the text's tallest font (layout rounds
// line heights, so the font's own line height can be a little short of it).
double laidOutLineHeight(const TextMeasurer& measurer, const AttributedString& text) {
  double height = 0;
  for (const AttributedString::Run& run : text.runs()) {
    height = std::max(height, measurer.measure(AttributedString("X", run.attributes)).height);
  }
  return height;
}

}  // namespace

Size UILabel::measure(double maxWidth) const {
  if (text_.empty()) return {0, 0};
  const auto measurer = textMeasurer();
  const AttributedString text = displayedText();
  Size size = measurer->measure(text, maxWidth);
  if (numberOfLines_ > 0) {
    size.height = std::min(size.height, laidOutLineHeight(*measurer, text) * numberOfLines_);
  }
  return {std::ceil(size.width), std::ceil(size.height)};
}

Size UILabel::intrinsicContentSize() const {
  constexpr double unlimited = std::numeric_limits<double>::infinity();
  if (numberOfLines_ == 1) return measure(unlimited);
  Size full = measure(unlimited);
  double wrap = preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : wrapWidth_;
  if (wrap <= 0 || wrap >= full.width) return full;
  Size wrapped = measure(wrap);
  // With a preferred width the label asks for no more than it; otherwise it
  // keeps asking for its full width and lets layout narrow it.
  return {preferredMaxLayoutWidth_ > 0 ? std::min(full.width, wrap) : full.width, wrapped.height};
}

Size UILabel::sizeThatFits(const Size& size) const {
  double limit = size.width > 0 ? size.width : std::numeric_limits<double>::infinity();
  return measure(numberOfLines_ == 1 ? std::numeric_limits<double>::infinity() : limit);
}

void UILabel::layoutSubviews() {
  UIView::layoutSubviews();
  if (numberOfLines_ != 1 && preferredMaxLayoutWidth_ <= 0 && bounds().size.width != wrapWidth_) {
    wrapWidth_ = bounds().size.width;
    invalidateIntrinsicContentSize();
  }
}

}  // namespace tz
