#pragma once

#include <cstddef>
#include <vector>

#include "text/markdown_style.h"
#include "text/markdown_theme.h"

namespace tz {

// A rough height of a styled block at `width` points, without laying its
// text out: words of characters at an average advance for their font,
// wrapped greedily into lines of one and a quarter times the font size. The
// gap above the block is not included.
double estimatedBlockHeight(const StyledBlock& block, double width, const MarkdownTheme& theme);

// Consecutive blocks grouped into sections of about the same estimated
// height, so that sections not yet laid out can count with the average of
// those that were.
struct MarkdownSections {
  std::vector<std::size_t> starts;  // the index of each section's first block
  double estimatedHeight = 0;       // of all blocks, gaps included
};

// Sections that end with the block that takes them to `sectionHeight`
// estimated points (gaps included); a block as tall as that starts a section
// of its own, and the last section takes what remains.
MarkdownSections splitIntoSections(const std::vector<StyledBlock>& blocks,
                                   const std::vector<double>& gaps, double width,
                                   double sectionHeight, const MarkdownTheme& theme);

}  // namespace tz
