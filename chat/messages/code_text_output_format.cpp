/*
 * Collects the highlighter's pieces as coloured spans in arrival order. build merges neighbouring
 * spans of equal colour and drops empty ones.
 */
#include "chat/messages/code_text_output_format.h"

#include <string>

namespace tz {

void CodeTextOutputFormat::Builder::addToken(std::string_view token, const TokenType& type) {
  auto found = theme_.tokenColors.find(type);
  // Kinds missing from the theme take the plain-text colour.
  const Color& color = found != theme_.tokenColors.end() ? found->second : theme_.plainTextColor;
  accumulatedText_.push_back(CodeSpan{std::string(token), color});
}

void CodeTextOutputFormat::Builder::addPlainText(std::string_view text) {
  accumulatedText_.push_back(CodeSpan{std::string(text), theme_.plainTextColor});
}

void CodeTextOutputFormat::Builder::addWhitespace(std::string_view whitespace) {
  // No colour means white space merges only with neighbouring white space. Example: keyword "int",
  // white space " ", plain "x" build as three spans.
  accumulatedText_.push_back(CodeSpan{std::string(whitespace), std::nullopt});
}

std::vector<CodeSpan> CodeTextOutputFormat::Builder::build() const {
  std::vector<CodeSpan> text;
  for (const CodeSpan& piece : accumulatedText_) {
    // Empty pieces are skipped, so the spans on either side of one can still merge.
    if (piece.text.empty()) continue;
    if (!text.empty() && text.back().foreground == piece.foreground) {
      text.back().text += piece.text;
    } else {
      text.push_back(piece);
    }
  }
  return text;
}

}  // namespace tz
