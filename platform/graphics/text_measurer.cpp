/*
 * Keeps one process-wide text measurer behind a mutex and implements the fixed measurer that unit
 * tests install. The Qt measurer is created lazily on the first request, and again after
 * setTextMeasurer(nullptr). The fixed measurer's metrics scale with point size. Its measure walks
 * the string in pieces from wordAt, wraps greedily, breaks at newlines and sums line heights plus
 * line spacing, stopping once lineLimit lines are done. Widths count only UTF-8 lead bytes, so a
 * multi-byte character adds one advance.
 */
#include "graphics/text_measurer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace tz {
namespace {

// A function-local static is built on its first call, so the mutex exists whenever textMeasurer or
// setTextMeasurer first runs, whatever the order in which globals are initialized.
std::mutex& measurerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const TextMeasurer>& installedMeasurer() {
  static std::shared_ptr<const TextMeasurer> measurer;
  return measurer;
}

// False only for UTF-8 continuation bytes (top two bits 10), so adding an advance per lead byte
// adds one advance per character.
bool isLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

// The caller gets its own shared_ptr, so a measurer it is using stays alive even if another thread
// installs a different one.
std::shared_ptr<const TextMeasurer> textMeasurer() {
  std::lock_guard lock(measurerMutex());
  auto& measurer = installedMeasurer();
  if (!measurer) measurer = makeQtTextMeasurer();
  return measurer;
}

void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  std::lock_guard lock(measurerMutex());
  installedMeasurer() = std::move(measurer);
}

namespace {

// A word from byte `start` with the space after it (up to a line break):
// where it ends, how wide and how high it is.
struct Word {
  std::size_t end = 0;
  double width = 0;
  double height = 0;
};
// A piece is either a run of bytes up to the next space or newline, or a single space: a later
// space stops the loop, and a leading space is taken and then breaks at the end of the loop. With
// advance 0.5 at size 10, "ab cd" gives [0,2) width 10, [2,3) width 5 and [3,5) width 10.
Word wordAt(const AttributedString& text, std::size_t start, double advance, double lineHeight) {
  const std::string& s = text.string();
  Word word{start, 0, 0};
  while (word.end < s.size() && s[word.end] != '\n' && (word.end == start || s[word.end] != ' ')) {
    const TextAttributes a = text.attributesAt(word.end);
    const double charSize =
        a.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize;
    if (isLeadByte(s[word.end])) word.width += advance * charSize + a.kern.value_or(0);
    // Continuation bytes add no width but still raise the height to their own font's line height.
    word.height = std::max(word.height, lineHeight * charSize);
    ++word.end;
    if (s[word.end - 1] == ' ') break;
  }
  return word;
}

}  // namespace

// Goes through the installed measurer, so installing a fixed measurer changes every font's metrics
// in the process.
FontMetrics Font::metrics() const { return textMeasurer()->metrics(*this); }

FontMetrics FixedTextMeasurer::metrics(const Font& font) const {
  const double size = font.pointSize;
  const double ascender = 0.8 * size;
  const double descender = -0.2 * size;
  // With size 10 and lineHeight_ 1.2 this gives 8, -2, 2, 7 and 5; the third value is what
  // ascender minus descender needs to reach the line height.
  return {ascender, descender, lineHeight_ * size - (ascender - descender), 0.7 * size, 0.5 * size};
}

Size FixedTextMeasurer::measure(const AttributedString& text, double maxWidth,
                                int lineLimit) const {
  // Empty text is zero by zero, with no line at all.
  if (text.empty()) return {};
  const std::string& s = text.string();
  // A negative, NaN or infinite maxWidth turns wrapping off, so lines end only at newlines.
  const bool wraps = std::isfinite(maxWidth) && maxWidth >= 0;
  double widest = 0;
  double height = 0;
  double lineWidth = 0;
  double lineHeight = 0;
  double lineSpacing = 0;
  bool anyLine = false;
  int lines = 0;
  auto endLine = [&] {
    // Spacing goes only between lines, and it is the lineSpacing read at the latest position
    // visited.
    if (anyLine) height += lineSpacing;
    height += lineHeight;
    widest = std::max(widest, lineWidth);
    anyLine = true;
    lineWidth = 0;
    lineHeight = 0;
    ++lines;
  };
  // A lineLimit of 0 or less never stops early.
  const auto full = [&] { return lineLimit > 0 && lines >= lineLimit; };
  // Greedy wrapping at spaces: a word that does not fit moves to a new line.
  std::size_t i = 0;
  while (i < s.size()) {
    const TextAttributes attributes = text.attributesAt(i);
    const double size =
        attributes.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize;
    lineSpacing = attributes.paragraphStyle.value_or(ParagraphStyle{}).lineSpacing;
    if (s[i] == '\n') {
      // An empty line still gets the height of the newline's font.
      lineHeight = std::max(lineHeight, lineHeight_ * size);
      endLine();
      if (full()) return {widest, height};
      ++i;
      continue;
    }
    const Word word = wordAt(text, i, advance_, lineHeight_);
    // The lineWidth > 0 test puts a piece that is too wide alone on its line rather than leaving
    // an empty line. With maxWidth 12 at size 10, "ab cd" ends up on three lines: "ab", then " "
    // (5 + 10 would pass 12), then "cd". That gives widest 10 and, at lineHeight_ 1, height 30.
    if (wraps && lineWidth > 0 && lineWidth + word.width > maxWidth) {
      endLine();
      if (full()) return {widest, height};
    }
    lineWidth += word.width;
    lineHeight = std::max(lineHeight, word.height);
    i = word.end;
  }
  // Closes the unfinished last line. Text that ends in a newline also counts one empty line after
  // it, sized by the last character's font.
  if (lineWidth > 0 || lineHeight > 0 || s.back() == '\n') {
    if (lineHeight == 0) {
      const TextAttributes last = text.attributesAt(s.size() - 1);
      lineHeight =
          lineHeight_ *
          last.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize;
    }
    endLine();
  }
  return {widest, height};
}

// Spaces and newlines reset the running width, and kern is added per character. The maximum is
// updated after every character, so the widest run wins.
double FixedTextMeasurer::widestWord(const AttributedString& text) const {
  const std::string& s = text.string();
  double widest = 0;
  double word = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ' || s[i] == '\n') {
      word = 0;
      continue;
    }
    if (!isLeadByte(s[i])) continue;
    const TextAttributes a = text.attributesAt(i);
    word +=
        advance_ * a.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize +
        a.kern.value_or(0);
    widest = std::max(widest, word);
  }
  return widest;
}

}  // namespace tz
