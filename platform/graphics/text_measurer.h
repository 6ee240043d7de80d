#pragma once

#include <limits>
#include <memory>

#include "graphics/attributed_string.h"
#include "graphics/font.h"
#include "graphics/geometry.h"

namespace tz {

// Measures fonts and laid-out text. The program uses the Qt measurer (real
// fonts; a Qt application must exist); unit tests may install a fixed one.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  virtual FontMetrics metrics(const Font& font) const = 0;
  // The size of the text laid out with lines wrapped at maxWidth (infinity:
  // lines break only at newlines), of its first lineLimit lines (0: all).
  virtual Size measure(const AttributedString& text,
                       double maxWidth = std::numeric_limits<double>::infinity(),
                       int lineLimit = 0) const = 0;
  // The width of the text's widest word: what wrapping breaks inside only
  // when the word alone is wider than its line.
  virtual double widestWord(const AttributedString& text) const = 0;
};

// Measures with Qt's fonts (the system font family, weights and designs).
std::shared_ptr<const TextMeasurer> makeQtTextMeasurer();

// Every character is `advance` x point size wide plus its kern; lines are
// `lineHeight` x point size high (ascender 0.8, descender -0.2, cap height 0.7
// of the point size); wrapping breaks at spaces.
class FixedTextMeasurer : public TextMeasurer {
 public:
  explicit FixedTextMeasurer(double advance = 0.5, double lineHeight = 1.0)
      : advance_(advance), lineHeight_(lineHeight) {}

  FontMetrics metrics(const Font& font) const override;
  Size measure(const AttributedString& text,
               double maxWidth = std::numeric_limits<double>::infinity(),
               int lineLimit = 0) const override;
  double widestWord(const AttributedString& text) const override;

 private:
  double advance_;
  double lineHeight_;
};

// The measurer in use; the Qt one until another is installed.
std::shared_ptr<const TextMeasurer> textMeasurer();
// Installs a measurer for the whole process; nullptr restores the Qt one.
void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

}  // namespace tz
