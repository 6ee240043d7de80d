/*
 * Makes the Markdown code-block hook: a syntax highlighter coloured with an appearance's code
 * palette. It is run on every block, whatever language the block's fence names.
 */
#include "chat/messages/markdown_code_highlighter.h"

#include "chat/messages/code_palettes.h"

namespace tz {

MarkdownCodeHighlighter MarkdownCodeHighlighter::forStyle(UserInterfaceStyle style) {
  return MarkdownCodeHighlighter(codePalette(style));
}

std::vector<CodeSpan> MarkdownCodeHighlighter::highlight(const std::string& code,
                                                         const std::string& /*language*/) const {
  return syntaxHighlighter.highlight(code);
}

CodeBlockHighlighter MarkdownCodeHighlighter::hook() const {
  // The lambda captures a copy of the highlighter by value, so the hook does not depend on this
  // object staying alive.
  return [highlighter = *this](const std::string& code, const std::string& info) {
    return highlighter.highlight(code, info);
  };
}

}  // namespace tz
