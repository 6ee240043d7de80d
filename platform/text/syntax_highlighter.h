#pragma once

#include <compare>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "graphics/color.h"
#include "graphics/font.h"

namespace tz {

// What a token of code is; `custom` kinds are named by a string.
struct TokenType {
  enum class Kind {
    keyword,
    string,
    type,
    call,
    number,
    comment,
    property,
    dotAccess,
    preprocessing,
    custom
  };

  Kind kind = Kind::keyword;
  std::string customName;

  static TokenType custom(std::string name) { return {Kind::custom, std::move(name)}; }

  friend auto operator<=>(const TokenType&, const TokenType&) = default;
};

// A highlighter's colour theme: a font, a plain-text and a background colour,
// and a colour per token type.
struct HighlightTheme {
  Font font = Font::systemFont(16);
  Color plainTextColor;
  Color backgroundColor;
  std::map<TokenType, Color> tokenColors;
};

// Receives the pieces of highlighted code in order: tokens with their type,
// runs of other text and runs of whitespace. Together they are the whole
// code, byte for byte.
class TokenSink {
 public:
  virtual ~TokenSink() = default;
  virtual void addToken(std::string_view token, const TokenType& type) = 0;
  virtual void addPlainText(std::string_view text) = 0;
  virtual void addWhitespace(std::string_view whitespace) = 0;
};

// The rules that cut code into tokens.
class Grammar {
 public:
  virtual ~Grammar() = default;
  virtual void tokenize(std::string_view code, TokenSink& sink) const = 0;
};

// One grammar for the C family and the languages that share its look (C,
// C++, Java, JavaScript, TypeScript, Swift, Kotlin, Go, Rust, Python, shell):
// their keywords, "//", "/* */" and "#" comments, quoted and triple-quoted
// strings, numbers, calls, member and implicit member access, capitalised
// and built-in type names, and "#" directives and "@" attributes.
class CodeGrammar final : public Grammar {
 public:
  void tokenize(std::string_view code, TokenSink& sink) const override;
};

// Tokenizes code with a grammar and feeds a fresh builder of `Format` for
// each run. `Format` has makeBuilder(); its builder is a TokenSink with
// build() returning the output.
template <typename Format>
class SyntaxHighlighter {
 public:
  using Output = decltype(std::declval<Format>().makeBuilder().build());

  explicit SyntaxHighlighter(
      Format format, std::shared_ptr<const Grammar> grammar = std::make_shared<CodeGrammar>())
      : format_(std::move(format)), grammar_(std::move(grammar)) {}

  const Format& format() const { return format_; }

  Output highlight(std::string_view code) const {
    auto builder = format_.makeBuilder();
    grammar_->tokenize(code, builder);
    return builder.build();
  }

 private:
  Format format_;
  std::shared_ptr<const Grammar> grammar_;
};

}  // namespace tz
