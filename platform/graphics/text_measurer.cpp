#include "graphics/text_measurer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace tz {
namespace {

std::mutex& measurerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const TextMeasurer>& installedMeasurer() {
  static std::shared_ptr<const TextMeasurer> measurer;
  return measurer;
}

bool isLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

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

FontMetrics Font::metrics() const { return textMeasurer()->metrics(*this); }

FontMetrics FixedTextMeasurer::metrics(const Font& font) const {
  const double size = font.pointSize;
  const double ascender = 0.8 * size;
  const double descender = -0.2 * size;
  return {ascender, descender, lineHeight_ * size - (ascender - descender), 0.7 * size, 0.5 * size};
}

Size FixedTextMeasurer::measure(const AttributedString& text, double maxWidth,
                                int lineLimit) const {
  if (text.empty()) return {};
  const std::string& s = text.string();
  const bool wraps = std::isfinite(maxWidth) && maxWidth >= 0;
  double widest = 0;
  double height = 0;
  double lineWidth = 0;
  double lineHeight = 0;
  double lineSpacing = 0;
  bool anyLine = false;
  int lines = 0;
  auto endLine = [&] {
    if (anyLine) height += lineSpacing;
    height += lineHeight;
    widest = std::max(widest, lineWidth);
    anyLine = true;
    lineWidth = 0;
    lineHeight = 0;
    ++lines;
  };
  const auto full = [&] { return lineLimit > 0 && lines >= lineLimit; };
  // Greedy wrapping at spaces: a word that does not fit moves to a new line.
  std::size_t i = 0;
  while (i < s.size()) {
    const TextAttributes attributes = text.attributesAt(i);
    const double size =
        attributes.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize;
    lineSpacing = attributes.paragraphStyle.value_or(ParagraphStyle{}).lineSpacing;
    if (s[i] == '\n') {
      lineHeight = std::max(lineHeight, lineHeight_ * size);
      endLine();
      if (full()) return {widest, height};
      ++i;
      continue;
    }
    std::size_t wordEnd = i;
    double wordWidth = 0;
    double wordHeight = 0;
    while (wordEnd < s.size() && s[wordEnd] != '\n' && (wordEnd == i || s[wordEnd] != ' ')) {
      const TextAttributes a = text.attributesAt(wordEnd);
      const double charSize =
          a.font.value_or(Font::systemFont(AttributedString::kDefaultFontSize)).pointSize;
      if (isLeadByte(s[wordEnd])) wordWidth += advance_ * charSize + a.kern.value_or(0);
      wordHeight = std::max(wordHeight, lineHeight_ * charSize);
      ++wordEnd;
      if (s[wordEnd - 1] == ' ') break;
    }
    if (wraps && lineWidth > 0 && lineWidth + wordWidth > maxWidth) {
      endLine();
      if (full()) return {widest, height};
    }
    lineWidth += wordWidth;
    lineHeight = std::max(lineHeight, wordHeight);
    i = wordEnd;
  }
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

}  // namespace tz
