#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "text/markdown.h"
#include "text/markdown_theme.h"

namespace tz {

// A run of text with everything a text layout needs to draw it.
struct StyledRun {
  std::string text;
  Font font;
  Color foreground;
  std::optional<Color> background;
  std::string link;
  bool strikethrough = false;

  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

// A coloured piece of highlighted code; no colour means the code block's.
struct CodeSpan {
  std::string text;
  std::optional<Color> foreground;

  friend bool operator==(const CodeSpan&, const CodeSpan&) = default;
};

// Colours the code of a fenced block, given its code and info string.
using CodeBlockHighlighter =
    std::function<std::vector<CodeSpan>(const std::string& code, const std::string& info)>;

enum class StyledBlockKind { text, codeBlock, table, thematicBreak };

struct StyledTableCell {
  std::vector<StyledRun> runs;
  TableAlignment alignment = TableAlignment::none;

  friend bool operator==(const StyledTableCell&, const StyledTableCell&) = default;
};

struct StyledTableRow {
  bool header = false;
  std::vector<StyledTableCell> cells;

  friend bool operator==(const StyledTableRow&, const StyledTableRow&) = default;
};

// One laid-out block of a styled document, in reading order. Nesting is
// flattened into `indent` (points from the leading edge) and `quoteDepth`
// (how many quote bars stand at the left).
struct StyledBlock {
  StyledBlockKind kind = StyledBlockKind::text;
  std::vector<StyledRun> runs;
  std::vector<StyledTableRow> rows;
  double spacingBefore = 0;
  double spacingAfter = 0;
  double indent = 0;
  int quoteDepth = 0;
  // A list item's marker ("•", "3.", "☐", "☑"), drawn just before `indent`.
  std::string marker;
  std::optional<Color> background;  // code blocks

  friend bool operator==(const StyledBlock&, const StyledBlock&) = default;
};

// Styles a parsed document for display. Fenced code blocks go through the
// highlighter when one is given.
std::vector<StyledBlock> styleMarkdown(const MarkdownDocument& document, const MarkdownTheme& theme,
                                       const CodeBlockHighlighter& highlighter = {});

// The plain text of styled runs.
std::string plainText(const std::vector<StyledRun>& runs);

}  // namespace tz
