#pragma once

#include <memory>
#include <string>
#include <vector>

#include "swiftui/view.h"
#include "text/markdown.h"
#include "text/markdown_style.h"
#include "text/markdown_theme.h"

namespace tz {

// GitHub-flavoured Markdown shown as selectable text blocks: paragraphs,
// headings, lists, quotes, code blocks (through the highlighter), tables and
// rules. Link taps open http, https and mailto links; images show their alt
// text.
struct MarkdownTextView {
  std::string text;
  MarkdownTheme theme = MarkdownTheme::gitHub();
  CodeBlockHighlighter highlighter;
  // Line breaks inside a paragraph stay line breaks (text the user typed).
  bool keepsLineBreaks = false;

  ui::View body(ui::Context& context) const;
};

// The parsed document of a text, kept for the most recent texts so that a
// row built again does not parse again. Main queue only.
std::shared_ptr<const MarkdownDocument> cachedMarkdownDocument(const std::string& text,
                                                               MarkdownOptions options = {});

// Text that can be selected, whose links open as a tap on a message's link does.
ui::View selectableMarkdownText(AttributedString text);

// The styled runs as attributed text, colours resolved for the scheme.
AttributedString attributedText(const std::vector<StyledRun>& runs, ui::ColorScheme scheme);

}  // namespace tz
