#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

enum class TextAlignment { natural, left, center, right, justified };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;
  double lineSpacing = 0;  // extra space between lines, points

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// An image inside text: it takes the room of one character, `size` wide and
// high, its bottom `baselineOffset` points above the baseline (negative: below).
struct TextAttachment {
  Image image;
  Size size;
  double baselineOffset = 0;

  friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};

// The attributes of a run of text; absent ones take the drawing defaults
// (system font of 12 points, black, natural alignment, no kern, no
// background, no decoration).
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<double> kern;       // extra space after each character, points
  std::optional<std::string> link;  // the URL a tap on the run opens
  bool underline = false;
  bool strikethrough = false;
  double baselineOffset = 0;  // raises the run (points, negative lowers it)
  // Only on the object replacement character that stands for the image.
  std::optional<TextAttachment> attachment;

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Text with attributes over ranges. Locations and lengths are byte offsets
// into the UTF-8 text; ranges are snapped outward to whole characters. Bytes
// that are not valid UTF-8 become U+FFFD when the text is made.
class AttributedString {
 public:
  struct Run {
    std::size_t location = 0;
    std::size_t length = 0;
    TextAttributes attributes;

    friend bool operator==(const Run&, const Run&) = default;
  };

  static constexpr double kDefaultFontSize = 12;
  // U+FFFC, the character an attachment occupies.
  static constexpr const char* kAttachmentCharacter = "\xEF\xBF\xBC";

  // One object replacement character carrying the attachment.
  static AttributedString withAttachment(TextAttachment attachment, TextAttributes attributes = {});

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
  // The text of a byte range (cut to the text and snapped to characters).
  AttributedString substring(std::size_t location, std::size_t length) const;

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  void mergeRuns();

  std::string text_;
  std::vector<Run> runs_;
};

}  // namespace tz
