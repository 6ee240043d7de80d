#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/text_measurer.h"
#include "uikit/label.h"
#include "uikit/label_fitting.h"

namespace tz {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr const char* kEllipsis = "\u2026";
// Laid-out sizes are fractional; a text this close to the limit still fits.
constexpr double kTolerance = 0.5;

// The byte offsets where characters start, and the text's end.
std::vector<std::size_t> characterBoundaries(const std::string& text) {
  std::vector<std::size_t> boundaries;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) boundaries.push_back(i);
  }
  boundaries.push_back(text.size());
  return boundaries;
}

AttributedString slice(const AttributedString& text, std::size_t from, std::size_t to) {
  AttributedString result;
  for (const AttributedString::Run& run : text.runs()) {
    const std::size_t start = std::max(from, run.location);
    const std::size_t end = std::min(to, run.location + run.length);
    if (start >= end) continue;
    result.append(AttributedString(text.string().substr(start, end - start), run.attributes));
  }
  return result;
}

// Drops spaces at the end, so an ellipsis follows the last word directly.
AttributedString trimmedEnd(const AttributedString& text) {
  std::size_t end = text.length();
  while (end > 0 && (text.string()[end - 1] == ' ' || text.string()[end - 1] == '\n')) --end;
  return slice(text, 0, end);
}

AttributedString ellipsisLike(const AttributedString& text, std::size_t location) {
  const std::size_t at = text.empty() ? 0 : std::min(location, text.length() - 1);
  return AttributedString(kEllipsis, text.attributesAt(at));
}

// The height of one laid-out line of the text's tallest font (layout rounds
// line heights, so the font's own metrics can be a little short of it).
double lineHeightOf(const AttributedString& text) {
  double height = 0;
  for (const AttributedString::Run& run : text.runs()) {
    height = std::max(
        height, textMeasurer()->measure(AttributedString("X", run.attributes), kInfinity).height);
  }
  return height;
}

AttributedString scaledFonts(const AttributedString& text, double factor) {
  AttributedString result = text;
  for (const AttributedString::Run& run : text.runs()) {
    TextAttributes attributes = run.attributes;
    const Font font =
        attributes.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize));
    attributes.font = font.withSize(font.pointSize * factor);
    result.setAttributes(attributes, run.location, run.length);
  }
  return result;
}

}  // namespace

AttributedString truncated(const AttributedString& text, NSLineBreakMode mode,
                           const std::function<bool(const AttributedString&)>& fits) {
  if (fits(text)) return text;
  const std::vector<std::size_t> bounds = characterBoundaries(text.string());
  const std::size_t count = bounds.size() - 1;
  // The text keeping `kept` characters around the ellipsis.
  auto candidate = [&](std::size_t kept) {
    switch (mode) {
      case NSLineBreakMode::byTruncatingHead: {
        const std::size_t from = bounds[count - kept];
        AttributedString result = ellipsisLike(text, from);
        result.append(slice(text, from, text.length()));
        return result;
      }
      case NSLineBreakMode::byTruncatingMiddle: {
        const std::size_t head = bounds[(kept + 1) / 2];
        const std::size_t tail = bounds[count - kept / 2];
        AttributedString result = trimmedEnd(slice(text, 0, head));
        result.append(ellipsisLike(text, head));
        result.append(slice(text, tail, text.length()));
        return result;
      }
      default: {
        AttributedString result = trimmedEnd(slice(text, 0, bounds[kept]));
        result.append(ellipsisLike(text, bounds[kept]));
        return result;
      }
    }
  };
  // The most characters that still fit, by bisection.
  std::size_t low = 0;
  std::size_t high = count;  // `count` itself does not fit (checked above)
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    if (fits(candidate(mid))) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return candidate(low);
}

FittedText fitLabelText(const UILabel& label, const Size& bounds) {
  FittedText fitted;
  fitted.text = label.displayedText();
  if (fitted.text.empty()) return fitted;
  const int lines = label.numberOfLines();
  fitted.wraps = lines != 1;
  const double width = std::max(0.0, bounds.width);
  auto measure = [&](const AttributedString& text) {
    return textMeasurer()->measure(text, fitted.wraps ? width : kInfinity);
  };
  auto limitFor = [&](const AttributedString& text) {
    return lines > 0 ? lineHeightOf(text) * lines : kInfinity;
  };
  auto fits = [&](const AttributedString& text) {
    const Size size = measure(text);
    return size.height <= limitFor(text) + kTolerance &&
           (fitted.wraps || size.width <= width + kTolerance);
  };

  if (!fits(fitted.text) && !fitted.wraps && label.adjustsFontSizeToFitWidth) {
    const double natural = measure(fitted.text).width;
    if (natural > 0) {
      const double minimum = label.minimumScaleFactor > 0 ? label.minimumScaleFactor : 0.01;
      fitted.text = scaledFonts(fitted.text, std::clamp(width / natural, minimum, 1.0));
    }
  }
  if (!fits(fitted.text)) {
    switch (label.lineBreakMode) {
      case NSLineBreakMode::byTruncatingHead:
      case NSLineBreakMode::byTruncatingMiddle:
        // Several lines are cut at their end, as the last line would be.
        fitted.text =
            truncated(fitted.text,
                      fitted.wraps ? NSLineBreakMode::byTruncatingTail : label.lineBreakMode, fits);
        break;
      case NSLineBreakMode::byTruncatingTail:
        fitted.text = truncated(fitted.text, label.lineBreakMode, fits);
        break;
      case NSLineBreakMode::byWordWrapping:
      case NSLineBreakMode::byCharWrapping:
      case NSLineBreakMode::byClipping:
        break;  // cut by the bounds when drawn
    }
  }
  fitted.size = measure(fitted.text);
  fitted.size.height = std::min(fitted.size.height, limitFor(fitted.text));
  return fitted;
}

}  // namespace tz

namespace tz {

struct UILabel::FitCache {
  struct Key {
    AttributedString text;
    Size size;
    int lines;
    NSLineBreakMode mode;
    bool adjusts;
    double minimumScale;
    friend bool operator==(const Key&, const Key&) = default;
  };
  Key key;
  FittedText fitted;
};

const FittedText& UILabel::fittedText(const Size& size) const {
  FitCache::Key key{
      displayedText(),   size, numberOfLines_, lineBreakMode, adjustsFontSizeToFitWidth,
      minimumScaleFactor};
  if (!fitted_ || !(fitted_->key == key)) {
    FittedText fitted = fitLabelText(*this, size);
    fitted_ = std::make_shared<FitCache>(FitCache{std::move(key), std::move(fitted)});
  }
  return fitted_->fitted;
}

void UILabel::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  const Rect bounds = presentationBounds();
  const FittedText& fitted = fittedText(bounds.size);
  if (fitted.text.empty()) return;
  // Text sits in the middle of the label's height; one line is placed by the
  // alignment, wrapped lines are aligned by the layout itself.
  const double y = bounds.minY() + (bounds.height() - fitted.size.height) / 2;
  double x = bounds.minX();
  if (!fitted.wraps && fitted.size.width < bounds.width()) {
    const double room = bounds.width() - fitted.size.width;
    switch (textAlignment) {
      case TextAlignment::center:
        x += room / 2;
        break;
      case TextAlignment::right:
        x += room;
        break;
      case TextAlignment::natural:
      case TextAlignment::left:
      case TextAlignment::justified:
        break;
    }
  }
  // Lines beyond the limit, and text wider than a clipping label, are cut.
  canvas.clipToRect(Rect(bounds.minX(), y, bounds.width(), fitted.size.height));
  if (!isEnabled) canvas.setAlpha(0.5);
  canvas.drawText(fitted.text, Rect(x, y, fitted.wraps ? bounds.width() : kInfinity, kInfinity),
                  traitCollection().userInterfaceStyle);
}

}  // namespace tz
