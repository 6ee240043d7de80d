/*
 * Helpers for styled text that read attributes from the first character, build strings from
 * optional parts and choose font sizes by measuring. Measuring goes through the shared text
 * measurer with an unlimited width. scaledToFit() scales the font by the ratio of the target size
 * to the measured size. fittingFontSize() searches whole point sizes downward until the longest
 * word fits, and fitting() applies that size through withFont().
 */
#include "utils/graphics/attributed_text.h"

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/text_measurer.h"
#include "utils/graphics/core_graphics.h"

namespace tz {
namespace {

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

bool isWhitespaceOrNewline(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::optional<Font> font(const AttributedString& text) {
  if (text.empty()) return std::nullopt;
  return text.attributesAt(0).font;
}

TextAttributes attributes(const AttributedString& text) {
  if (text.empty()) return {};
  return text.attributesAt(0);
}

AttributedString makeAttributedString(const std::optional<std::string>& string,
                                      const std::optional<Font>& font,
                                      const std::optional<Color>& color, TextAlignment alignment,
                                      double lineSpacing, double kern) {
  TextAttributes a;
  a.paragraphStyle = ParagraphStyle{alignment, lineSpacing};
  a.kern = kern;
  if (color) a.foregroundColor = *color;
  if (font) a.font = *font;
  // Every character gets the same attributes, and an absent string gives empty text.
  return AttributedString(string.value_or(""), a);
}

Rect boundingRect(const AttributedString& text) {
  return rect(textMeasurer()->measure(text, kUnlimited));
}

AttributedString withFont(const AttributedString& text, const Font& newFont) {
  TextAttributes a = attributes(text);
  a.font = newFont;
  // Rebuilding from the plain string gives every character the first character's attributes,
  // replacing any later runs.
  return AttributedString(text.string(), a);
}

AttributedString scaledToFit(const AttributedString& text, const Size& size) {
  const std::optional<Font> current = font(text);
  if (!current) return text;
  const Rect measured = boundingRect(text);
  double factor;
  // When nothing is measured the size is kept, and a target with a tiny side shrinks the font to
  // 0. Otherwise the smaller ratio wins: 200 x 50 measured into 100 x 100 gives min(2, 0.5) = 0.5,
  // halving the point size.
  if (isTiny(measured.size.width) && isTiny(measured.size.height)) {
    factor = 1;
  } else if (isTiny(size.width) || isTiny(size.height)) {
    factor = 0;
  } else {
    factor = std::min(size.height / measured.size.height, size.width / measured.size.width);
  }
  return withFont(text, current->withSize(factor * current->pointSize));
}

double fittingFontSize(const AttributedString& text, double width) {
  const std::optional<Font> current = font(text);
  if (!current) return 0;
  // The longest word, by characters; the first of equally long ones.
  std::string longest;
  std::size_t longestCount = 0;
  std::string word;
  auto finishWord = [&] {
    const std::size_t count = characterCount(word);
    // Strictly greater keeps the earliest of several equally long words.
    if (count > longestCount) {
      longest = word;
      longestCount = count;
    }
    word.clear();
  };
  for (char c : text.string()) {
    if (isWhitespaceOrNewline(c)) {
      finishWord();
    } else {
      word += c;
    }
  }
  finishWord();
  const double whole = std::trunc(current->pointSize);
  // Also catches NaN, since any comparison with NaN is false.
  if (!(whole >= 1)) return 0;
  const TextAttributes first = attributes(text);
  // Counting down from the whole size; a size too large for an int is
  // capped, as no text measures usefully beyond it.
  const long long start = whole > 1e6 ? 1000000 : static_cast<long long>(whole);
  // Tries each whole size downward with only the longest word and returns the first whose width
  // fits; a 12.7-point font starts at 12.
  for (long long n = start; n >= 1; --n) {
    TextAttributes a = first;
    a.font = current->withSize(static_cast<double>(n));
    const double measured = boundingRect(AttributedString(longest, a)).size.width;
    if (measured <= width) return static_cast<double>(n);
  }
  return 0;
}

AttributedString fitting(const AttributedString& text, double width) {
  const std::optional<Font> current = font(text);
  if (!current) return text;
  return withFont(text, current->withSize(fittingFontSize(text, width)));
}

}  // namespace tz
