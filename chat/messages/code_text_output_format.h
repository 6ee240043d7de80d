#pragma once

#include <string_view>
#include <vector>

#include "text/markdown_style.h"
#include "text/syntax_highlighter.h"

namespace tz {

// Turns the highlighter's stream of pieces into one text of coloured pieces.
// No piece gets a font: the Markdown theme's code-block style supplies it.
struct CodeTextOutputFormat {
  class Builder final : public TokenSink {
   public:
    explicit Builder(HighlightTheme theme) : theme_(std::move(theme)) {}

    // The theme's colour for the kind, or the plain-text colour.
    void addToken(std::string_view token, const TokenType& type) override;
    void addPlainText(std::string_view text) override;
    // Whitespace keeps no colour of its own.
    void addWhitespace(std::string_view whitespace) override;

    // The pieces joined in arrival order, each with its own colour.
    std::vector<CodeSpan> build() const;

    const HighlightTheme& theme() const { return theme_; }
    const std::vector<CodeSpan>& accumulatedText() const { return accumulatedText_; }

   private:
    HighlightTheme theme_;
    std::vector<CodeSpan> accumulatedText_;
  };

  HighlightTheme theme;

  // A new builder with this format's theme and no text.
  Builder makeBuilder() const { return Builder(theme); }
};

}  // namespace tz
