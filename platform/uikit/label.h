#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/attributed_string.h"
#include "graphics/font.h"
#include "uikit/view.h"

namespace tz {

enum class NSLineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle,
};

enum class UIBaselineAdjustment { alignBaselines, alignCenters, none };

struct FittedText;

// Shows text. Its intrinsic size is the measured text: one line wide for
// one-line labels; multi-line labels wrap at preferredMaxLayoutWidth, or at
// the width layout gave them.
class UILabel : public UIView {
 public:
  explicit UILabel(const Rect& frame = Rect::zero());

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Overrides the plain text and its attributes while set.
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
  }
  TextAlignment textAlignment = TextAlignment::natural;
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  NSLineBreakMode lineBreakMode = NSLineBreakMode::byTruncatingTail;
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;
  UIBaselineAdjustment baselineAdjustment = UIBaselineAdjustment::alignBaselines;
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width);
  bool isEnabled = true;

  // The text with the label's font, colour and alignment filled in.
  AttributedString displayedText() const;

  Size intrinsicContentSize() const override;
  Size sizeThatFits(const Size& size) const override;
  void layoutSubviews() override;
  void draw(Canvas& canvas, const Rect& rect) override;

 private:
  Size measure(double maxWidth) const;
  // The text fitted to a size, kept until the text, size or settings change.
  const FittedText& fittedText(const Size& size) const;
  struct FitCache;
  mutable std::shared_ptr<FitCache> fitted_;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = labelColor();
  int numberOfLines_ = 1;
  double preferredMaxLayoutWidth_ = 0;
  double wrapWidth_ = 0;  // the width of the last layout, for multi-line labels
};

}  // namespace tz
