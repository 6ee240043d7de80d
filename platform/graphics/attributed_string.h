#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"

namespace tz {

enum class TextAlignment { natural, left, center, right, justified };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;
  double lineSpacing = 0;  // extra space between lines, points

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of a run of text; absent ones take the drawing defaults
// (system font of 12 points, black, natural alignment, no kern).
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<double> kern;  // extra space after each character, points

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Text with attributes over ranges. Locations and lengths are byte offsets
// into the UTF-8 text; ranges are snapped outward to whole characters.
class AttributedString {
 public:
  struct Run {
    std::size_t location = 0;
    std::size_t length = 0;
    TextAttributes attributes;

    friend bool operator==(const Run&, const Run&) = default;
  };

  static constexpr double kDefaultFontSize = 12;

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  // Runs cover the text from start to end without gaps, in order.
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes at a byte offset; empty attributes past the end.
  TextAttributes attributesAt(std::size_t location) const;

  // Replaces the attributes of a range (cut to the text).
  void setAttributes(const TextAttributes& attributes, std::size_t location, std::size_t length);
  void append(const AttributedString& other);

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  void mergeRuns();

  std::string text_;
  std::vector<Run> runs_;
};

}  // namespace tz
