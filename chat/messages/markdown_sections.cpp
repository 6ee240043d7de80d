/*
 * Estimates the heights of styled Markdown blocks without laying their text out, and groups
 * consecutive blocks into sections by those estimates. Widths come from an average per-character
 * advance chosen by font kind, and text wraps greedily word by word. splitIntoSections adds up
 * each block's estimate plus its gap.
 */
#include "chat/messages/markdown_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chat/messages/markdown_metrics.h"

namespace tz {
namespace {

using namespace markdown_metrics;

// Average advances and line height, in ems, of the interface and code fonts.
constexpr double kRegularAdvance = 0.5;
constexpr double kBoldAdvance = 0.58;
constexpr double kMonospacedAdvance = 0.6;
constexpr double kLineHeight = 1.25;

// Monospaced fonts take one advance whatever their weight; other fonts count as bold from medium
// up. For example, 16 pt semibold gives 16 × 0.58 = 9.28 points per character.
double advanceOf(const Font& font) {
  if (font.design == FontDesign::monospaced) return font.pointSize * kMonospacedAdvance;
  const bool bold = font.weight >= FontWeight::medium;
  return font.pointSize * (bold ? kBoldAdvance : kRegularAdvance);
}

// The height of runs wrapped at `width`: words fill lines greedily, each
// character at its font's average advance.
double textHeight(const std::vector<StyledRun>& runs, double width) {
  // lines starts at one, but largest stays 0 when there are no runs, so an empty block is
  // estimated at 0.
  double lines = 1;
  double lineWidth = 0;
  double wordWidth = 0;
  double largest = 0;
  const auto endWord = [&] {
    // A word that does not fit on a line already begun moves to a new line; on an empty line it
    // stays, however long it is.
    if (lineWidth > 0 && lineWidth + wordWidth > width) {
      lines += 1;
      lineWidth = 0;
    }
    // A word longer than the line breaks where the line is full.
    while (wordWidth > width && width > 0) {
      lines += 1;
      // For example, a 250-point word at width 100 adds two lines and leaves 50 points on the last
      // one.
      wordWidth -= width;
    }
    lineWidth += wordWidth;
    wordWidth = 0;
  };
  for (const StyledRun& run : runs) {
    largest = std::max(largest, run.font.pointSize);
    const double advance = advanceOf(run.font);
    for (const char c : run.text) {
      if (c == '\n') {
        endWord();
        lines += 1;
        lineWidth = 0;
      } else if (c == ' ') {
        endWord();
        // The space joins the line, not the next word, so a space by itself never causes a break.
        lineWidth += advance;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        wordWidth += advance;
      }
    }
  }
  endWord();
  // Every line takes the height of the largest font anywhere in the runs: 3 lines with a 20 pt
  // heading run give 3 × 20 × 1.25 = 75.
  return lines * largest * kLineHeight;
}

}  // namespace

double estimatedBlockHeight(const StyledBlock& block, double width, const MarkdownTheme& theme) {
  // The indent is capped the same way the views cap it, so deep lists are estimated at the width
  // they actually get.
  const double indent = std::min(block.indent, kMaxIndentEms * theme.bodyFontSize);
  const double available = width - indent;
  switch (block.kind) {
    case StyledBlockKind::text:
      return textHeight(block.runs, available);
    case StyledBlockKind::codeBlock:
      // Code lines do not wrap; the block scrolls sideways.
      return textHeight(block.runs, std::numeric_limits<double>::infinity()) + 2 * kCodePadding;
    case StyledBlockKind::table: {
      double height = 0;
      for (const StyledTableRow& row : block.rows) {
        double largest = 0;
        for (const StyledTableCell& cell : row.cells) {
          for (const StyledRun& run : cell.runs) largest = std::max(largest, run.font.pointSize);
        }
        // Each row counts as one line of its largest font, plus padding above and below; wrapping
        // inside cells is not counted.
        height += largest * kLineHeight + 2 * kCellPaddingY;
      }
      return height;
    }
    case StyledBlockKind::thematicBreak:
      return kRuleHeight;
  }
  return 0;
}

MarkdownSections splitIntoSections(const std::vector<StyledBlock>& blocks,
                                   const std::vector<double>& gaps, double width,
                                   double sectionHeight, const MarkdownTheme& theme) {
  MarkdownSections sections;
  double current = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const double height = gaps[i] + estimatedBlockHeight(blocks[i], width, theme);
    // A new section starts at the first block, once the running total has reached sectionHeight,
    // or before a block as tall as a section by itself. With a section height of 300, blocks of
    // 200, 150 and 80 give the sections [200, 150] and [80].
    if (i == 0 || current >= sectionHeight || height >= sectionHeight) {
      sections.starts.push_back(i);
      current = 0;
    }
    current += height;
    // estimatedHeight sums every block's gap and estimate, however the blocks are cut into
    // sections.
    sections.estimatedHeight += height;
  }
  return sections;
}

}  // namespace tz
