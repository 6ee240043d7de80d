/*
 * Tests CodeGrammar's tokenizer through a recording sink. The tokenize helper checks that the
 * classified tokens, plain text and whitespace pieces join back into exactly the input, so no byte
 * is dropped or repeated. Only classified tokens are kept with their kinds for comparison. Each
 * expected list therefore names just the pieces the grammar classified, in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/syntax_highlighter.h"

namespace tz {
namespace {

using Kind = TokenType::Kind;

// Records every piece the grammar hands out; "~" marks plain text and " "
// whitespace in `kinds`.
struct Recorder : TokenSink {
  std::string joined;
  std::vector<std::pair<std::string, Kind>> tokens;
  void addToken(std::string_view token, const TokenType& type) override {
    joined += token;
    tokens.push_back({std::string(token), type.kind});
  }
  void addPlainText(std::string_view text) override { joined += text; }
  void addWhitespace(std::string_view whitespace) override {
    // The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values,
    // which is undefined behaviour.
    for (char c : whitespace) EXPECT_TRUE(std::isspace(static_cast<unsigned char>(c)));
    joined += whitespace;
  }
};

Recorder tokenize(const std::string& code) {
  Recorder recorder;
  // No language is passed, so one grammar must handle every snippet below.
  CodeGrammar().tokenize(code, recorder);
  EXPECT_EQ(recorder.joined, code);
  return recorder;
}

TEST(CodeGrammarTest, ClassifiesTheCommonLanguages) {
  struct Case {
    const char* language;
    std::string code;
    std::vector<std::pair<std::string, Kind>> tokens;
  };
  // In the python row, greet and str, each followed by a parenthesis, are calls; name, + and the f
  // prefix produce no token. In javascript, items and rows give nothing while value and length
  // after a dot are properties. In swift a leading dot gives dotAccess. The rust lifetime 'a
  // yields no token.
  const std::vector<Case> cases = {
      {"python",
       "def greet(name):\n    # say hi\n    return f\"hi {name}\" + str(42)\n",
       {{"def", Kind::keyword},
        {"greet", Kind::call},
        {"# say hi", Kind::comment},
        {"return", Kind::keyword},
        {"\"hi {name}\"", Kind::string},
        {"str", Kind::call},
        {"42", Kind::number}}},
      {"c",
       "#include <stdio.h>\nint main(void) { printf(\"%d\\n\", 0x1F); /* done */ }",
       {{"#include <stdio.h>", Kind::preprocessing},
        {"int", Kind::type},
        {"main", Kind::call},
        {"void", Kind::type},
        {"printf", Kind::call},
        {"\"%d\\n\"", Kind::string},
        {"0x1F", Kind::number},
        {"/* done */", Kind::comment}}},
      {"javascript",
       "const items = rows.map((x) => x.value); // tidy\nitems.length",
       {{"const", Kind::keyword},
        {"map", Kind::call},
        {"value", Kind::property},
        {"// tidy", Kind::comment},
        {"length", Kind::property}}},
      {"swift",
       "@MainActor let color: Color = .red\n#if DEBUG",
       {{"@MainActor", Kind::preprocessing},
        {"let", Kind::keyword},
        {"Color", Kind::type},
        {"red", Kind::dotAccess},
        {"#if DEBUG", Kind::preprocessing}}},
      {"rust",
       "fn f<'a>(x: &'a str) -> u8 { 1.5e-3 }",
       {{"fn", Kind::keyword}, {"str", Kind::type}, {"u8", Kind::type}, {"1.5e-3", Kind::number}}},
      {"triple-quoted", "s = '''a\nb'''", {{"'''a\nb'''", Kind::string}}},
      {"unclosed string ends at the line", "x = \"open\ny", {{"\"open", Kind::string}}},
      {"non-ASCII identifiers stay whole",
       "caf\xC3\xA9 = \"\xE2\x82\xAC\"",
       {{"\"\xE2\x82\xAC\"", Kind::string}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(tokenize(c.code).tokens, c.tokens);
  }
}

// Each input only has to be reassembled byte for byte: high bytes ending in an unterminated quote,
// a block comment never closed, and 100000-character runs of quotes, hashes and dots.
TEST(CodeGrammarTest, BrokenAndLargeInputIsCoveredByteForByte) {
  const std::vector<std::string> inputs = {"",
                                           "\xFF\xFE\x80 \"\xC3",
                                           "/* never closed",
                                           std::string(100000, '"'),
                                           std::string(100000, '#'),
                                           std::string(100000, '.') + "1"};
  for (const std::string& input : inputs) tokenize(input);
}

}  // namespace
}  // namespace tz
