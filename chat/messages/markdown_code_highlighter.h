#pragma once

#include <string>
#include <vector>

#include "chat/messages/code_text_output_format.h"
#include "graphics/color.h"
#include "text/markdown_style.h"
#include "text/syntax_highlighter.h"

namespace tz {

// The Markdown view's code-block hook: every block is highlighted with the
// one grammar, whatever language its fence names.
class MarkdownCodeHighlighter {
 public:
  explicit MarkdownCodeHighlighter(HighlightTheme theme)
      : syntaxHighlighter(CodeTextOutputFormat{std::move(theme)}) {}
  // With the code palette of an appearance.
  static MarkdownCodeHighlighter forStyle(UserInterfaceStyle style);

  // The coloured code; the language tag is ignored.
  std::vector<CodeSpan> highlight(const std::string& code, const std::string& language) const;
  // The hook in the form the Markdown styler takes; it copies this highlighter.
  CodeBlockHighlighter hook() const;

  SyntaxHighlighter<CodeTextOutputFormat> syntaxHighlighter;
};

}  // namespace tz
