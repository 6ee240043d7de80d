/*
 * Checks the syntax colouring of fenced code in markdown. The highlighter's hook, passed to
 * styleMarkdown, colours a block the same whatever its language tag, and each appearance's palette
 * holds exact colours. Large or malformed input keeps every character. CodeTextOutputFormat's
 * builder turns tokens, whitespace and plain text into CodeSpans, with whitespace uncoloured and
 * kinds the theme lacks in the plain colour. highlight returns spans directly, while codeRuns goes
 * through the full markdown path and returns styled runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/messages/code_palettes.h"
#include "chat/messages/code_text_output_format.h"
#include "chat/messages/markdown_code_highlighter.h"
#include "text/markdown_style.h"

namespace tz {
namespace {

using Kind = TokenType::Kind;

// Holds a directive, a comment, a function with calls, numbers and a string, so several palette
// kinds have something to colour.
constexpr const char* kCode =
    "#include <vector>\n"
    "// Sum the values\n"
    "int total(const std::vector<int>& values) {\n"
    "  return std::accumulate(values.begin(), values.end(), 0) + 1.5 + .zero;\n"
    "}\n"
    "print(\"done\")\n";

// Wraps kCode in a fence with the given info string and styles it with the hook. Exactly one block
// is expected; none gives empty runs, so the caller's checks fail instead of reading past the end.
std::vector<StyledRun> codeRuns(const std::string& fence, const CodeBlockHighlighter& hook) {
  // Built once and shared by every call.
  static const MarkdownTheme theme = MarkdownTheme::gitHub();
  const std::string markdown = "```" + fence + "\n" + kCode + "```\n";
  const auto blocks = styleMarkdown(parseMarkdown(markdown), theme, hook);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? std::vector<StyledRun>{} : blocks[0].runs;
}

TEST(MarkdownCodeHighlighterTest, SameColoursWhateverTheLanguageTag) {
  const CodeBlockHighlighter hook =
      MarkdownCodeHighlighter::forStyle(UserInterfaceStyle::light).hook();
  const std::vector<StyledRun> untagged = codeRuns("", hook);
  ASSERT_GT(untagged.size(), 10u);
  // The styled text equals kCode without its final newline.
  EXPECT_EQ(plainText(untagged), std::string(kCode).substr(0, std::string(kCode).size() - 1));
  // The grammar did colour it: the comment and the directive have their own.
  const HighlightTheme light = lightCodePalette();
  // Returns the first run whose text matches exactly, else clear, so a token split over several
  // runs fails its check.
  auto colourOf = [&](const std::string& text) {
    for (const StyledRun& run : untagged) {
      if (run.text == text) return run.foreground;
    }
    return Color::clear();
  };
  EXPECT_EQ(colourOf("// Sum the values"), light.tokenColors.at(TokenType{Kind::comment, {}}));
  EXPECT_EQ(colourOf("#include <vector>"),
            light.tokenColors.at(TokenType{Kind::preprocessing, {}}));
  EXPECT_EQ(colourOf("\"done\""), light.tokenColors.at(TokenType{Kind::string, {}}));
  // A known language, an unknown name and an info string with attributes all give runs equal to
  // the untagged ones.
  for (const char* tag : {"swift", "python", "c++", "javascript", "no-such-language", "cpp {.x}"}) {
    EXPECT_TRUE(codeRuns(tag, hook) == untagged) << tag;
  }
}

// Every kind in each palette, with the exact components.
TEST(CodePalettesTest, ExactColoursPerAppearance) {
  struct Row {
    Kind kind;
    Color dark;
    Color light;
  };
  // In light, keyword and number share a colour, as do call, property and dotAccess. In dark,
  // type, call, property and dotAccess share one green, and keyword matches preprocessing.
  const std::vector<Row> rows = {
      {Kind::keyword, {0.992, 0.791, 0.45}, {0.161, 0.259, 0.467}},
      {Kind::string, {0.966, 0.517, 0.29}, {0.875, 0.027, 0}},
      {Kind::type, {0.431, 0.714, 0.533}, {0.706, 0.27, 0}},
      {Kind::call, {0.431, 0.714, 0.533}, {0.278, 0.415, 0.593}},
      {Kind::number, {0.559, 0.504, 0.745}, {0.161, 0.259, 0.467}},
      {Kind::comment, {0.484, 0.483, 0.504}, {0.765, 0.455, 0.11}},
      {Kind::property, {0.431, 0.714, 0.533}, {0.278, 0.415, 0.593}},
      {Kind::dotAccess, {0.431, 0.714, 0.533}, {0.278, 0.415, 0.593}},
      {Kind::preprocessing, {0.992, 0.791, 0.45}, {0.392, 0.391, 0.52}},
  };
  const HighlightTheme dark = codePalette(UserInterfaceStyle::dark);
  const HighlightTheme light = codePalette(UserInterfaceStyle::light);
  // Together with the lookups below, the size checks mean each palette holds exactly these nine
  // kinds and no others.
  EXPECT_EQ(dark.tokenColors.size(), rows.size());
  EXPECT_EQ(light.tokenColors.size(), rows.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    EXPECT_EQ(dark.tokenColors.at(TokenType{row.kind, {}}), row.dark);
    EXPECT_EQ(light.tokenColors.at(TokenType{row.kind, {}}), row.light);
  }
  EXPECT_EQ(dark.plainTextColor, Color(0.84, 0.84, 0.84));
  EXPECT_EQ(light.plainTextColor, Color(0, 0, 0));
  EXPECT_EQ(dark.backgroundColor, Color(0.18, 0.19, 0.2));
  EXPECT_EQ(light.backgroundColor, Color(1, 0.99, 0.9));
  // Only the dark palette's font is checked.
  EXPECT_EQ(dark.font, Font::systemFont(16));
  // Every style but dark takes the light palette.
  EXPECT_EQ(codePalette(UserInterfaceStyle::unspecified).plainTextColor, light.plainTextColor);
}

TEST(MarkdownCodeHighlighterTest, CommentAndPlainTextFollowTheAppearance) {
  struct Case {
    UserInterfaceStyle style;
    Color comment;
    Color plain;
  };
  for (const Case& c : {Case{UserInterfaceStyle::dark, {0.484, 0.483, 0.504}, {0.84, 0.84, 0.84}},
                        Case{UserInterfaceStyle::light, {0.765, 0.455, 0.11}, {0, 0, 0}}}) {
    // A one-line swift sample: the identifier takes the plain colour, the space stays uncoloured,
    // and the comment takes the palette's comment colour.
    const auto spans = MarkdownCodeHighlighter::forStyle(c.style).highlight("x // note", "swift");
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], (CodeSpan{"x", c.plain}));
    EXPECT_EQ(spans[1], (CodeSpan{" ", std::nullopt}));
    EXPECT_EQ(spans[2], (CodeSpan{"// note", c.comment}));
  }
}

TEST(MarkdownCodeHighlighterTest, MegabyteBlockAndBrokenBytesKeepEveryCharacter) {
  // Repeats a 40-byte line with escapes, a hex number and a comment until the code reaches 1 << 20
  // bytes, 1,048,576, which is some 26,000 lines.
  std::string code;
  while (code.size() < (1 << 20)) code += "if (x[i] > 0x1F) { s += \"a\\\"b\"; } // go\n";
  // Adds two bytes that are not valid UTF-8, then a string that never closes.
  code += "\xFF\xC3 \"unclosed";
  const auto blocks =
      styleMarkdown(parseMarkdown("```\n" + code + "\n```\n"), MarkdownTheme::gitHub(),
                    MarkdownCodeHighlighter::forStyle(UserInterfaceStyle::dark).hook());
  ASSERT_EQ(blocks.size(), 1u);
  const std::string shown = plainText(blocks[0].runs);
  EXPECT_EQ(shown.size(), code.size() + 4);  // each malformed byte is now three
  EXPECT_EQ(shown.substr(0, 1000), code.substr(0, 1000));
  // Over 100,000 runs for those tens of thousands of lines shows the tokens are split throughout
  // the block, not only near its start.
  EXPECT_GT(blocks[0].runs.size(), 100000u);
}

TEST(MarkdownCodeHighlighterTest, EmptyCodeGivesEmptyText) {
  const MarkdownCodeHighlighter highlighter =
      MarkdownCodeHighlighter::forStyle(UserInterfaceStyle::dark);
  // Empty code gives no spans, with a language tag or without one.
  EXPECT_TRUE(highlighter.highlight("", "python").empty());
  EXPECT_TRUE(highlighter.highlight("", "").empty());
}

TEST(CodeTextOutputFormatTest, BuilderColoursEachKindOfPiece) {
  HighlightTheme theme = lightCodePalette();
  // A custom kind gets its own colour in this theme; the "unknown" custom kind added below has
  // none.
  theme.tokenColors[TokenType::custom("regex")] = Color(0, 1, 0);
  const CodeTextOutputFormat format{theme};
  CodeTextOutputFormat::Builder builder = format.makeBuilder();
  EXPECT_TRUE(builder.accumulatedText().empty());
  EXPECT_EQ(builder.theme().plainTextColor, theme.plainTextColor);

  builder.addToken("let", TokenType{Kind::keyword, {}});
  builder.addWhitespace(" ");
  builder.addPlainText("x = ");
  builder.addToken("/a+/", TokenType::custom("regex"));
  builder.addToken("@@", TokenType::custom("unknown"));
  builder.addWhitespace("\n");
  // accumulatedText counts pieces: six add calls give six entries, even though the text is 15
  // characters long.
  EXPECT_EQ(builder.accumulatedText().size(), 6u);
  // The keyword takes the light palette's keyword colour. Plain text and the unknown kind take
  // plainTextColor, black here, and whitespace stays uncoloured.
  EXPECT_EQ(builder.build(), (std::vector<CodeSpan>{{"let", Color(0.161, 0.259, 0.467)},
                                                    {" ", std::nullopt},
                                                    {"x = ", Color(0, 0, 0)},
                                                    {"/a+/", Color(0, 1, 0)},
                                                    {"@@", Color(0, 0, 0)},
                                                    {"\n", std::nullopt}}));
}

TEST(CodeTextOutputFormatTest, CustomKindsTakeThePlainColourInBothPalettes) {
  // Neither palette has an entry for this custom kind, so it takes plainTextColor.
  for (const HighlightTheme& theme : {darkCodePalette(), lightCodePalette()}) {
    CodeTextOutputFormat::Builder builder = CodeTextOutputFormat{theme}.makeBuilder();
    builder.addToken("$var", TokenType::custom("shellVariable"));
    EXPECT_EQ(builder.build(), (std::vector<CodeSpan>{{"$var", theme.plainTextColor}}));
  }
}

// Equal results from two calls show that nothing carries over between runs, and the joined spans
// rebuild the input exactly.
TEST(CodeTextOutputFormatTest, EachRunStartsWithAFreshBuilder) {
  const MarkdownCodeHighlighter highlighter =
      MarkdownCodeHighlighter::forStyle(UserInterfaceStyle::light);
  const auto first = highlighter.highlight("a + 1", "");
  const auto second = highlighter.highlight("a + 1", "");
  EXPECT_EQ(first, second);
  std::string joined;
  for (const CodeSpan& span : second) joined += span.text;
  EXPECT_EQ(joined, "a + 1");
}

}  // namespace
}  // namespace tz
