/*
 * Tests styleMarkdown, which turns a parsed markdown tree and a MarkdownTheme into a flat list of
 * StyledBlocks. Each block carries runs, marker, indent, quote depth, spacing and an optional
 * background. Most checks style the sample kAnswer with a fixed test theme, compare it block by
 * block, then look up single runs by text. The code highlighter is a callback, so tests record
 * what fenced blocks send it and what spans come back. Other tests cover heading scaling, code
 * contrast under a replaced body colour, empty blocks and the nesting cap on hostile input.
 */
#include "text/markdown_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tz {
namespace {

// Holds a heading, inline emphasis, a link wrapping inline code, an ordered list with a nested
// bullet, task items, strikethrough, a quote, fenced code, a table with a centred column and an
// image. These give the 11 blocks counted below.
constexpr const char* kAnswer =
    "## Sorting in Python\n"
    "Use **sorted** with a *key*, see [the `sorted` docs](https://docs.example.com/sorted).\n"
    "\n"
    "1. Make a list\n"
    "   - of numbers\n"
    "2. Sort it\n"
    "\n"
    "- [x] tested\n"
    "- [ ] ~~slow way~~\n"
    "\n"
    "> Stable: equal keys keep their order.\n"
    "\n"
    "```python\n"
    "print(sorted(xs))\n"
    "```\n"
    "\n"
    "| Size | Time |\n"
    "|------|:----:|\n"
    "| 10 | 1 ms |\n"
    "\n"
    "![chart](https://example.com/chart.png)\n";

// Each role gets its own colour, so a run's foreground or background shows which role styled it;
// the body size stays at the theme default, which the expectations take as 16.
MarkdownTheme testTheme() {
  MarkdownTheme theme;
  theme.textColor = Color(0.1, 0.1, 0.1);
  theme.secondaryTextColor = Color(0.4, 0.4, 0.4);
  theme.linkColor = Color(0, 0, 1);
  theme.inlineCodeBackground = Color(0.9, 0.9, 0.9);
  theme.codeBlockBackground = Color(0.95, 0.95, 0.95);
  theme.codeBlockTextColor = Color(0.2, 0.1, 0);
  theme.separatorColor = Color(0.8, 0.8, 0.8);
  return theme;
}

std::vector<StyledBlock> styledAnswer(const MarkdownTheme& theme,
                                      const CodeBlockHighlighter& highlighter = {}) {
  return styleMarkdown(parseMarkdown(kAnswer), theme, highlighter);
}

// Returns the first run whose text matches exactly; on a miss it records a failure and returns an
// empty static run, so the caller's field checks carry on instead of reading a dangling reference.
const StyledRun& runWithText(const StyledBlock& block, const std::string& text) {
  for (const StyledRun& run : block.runs) {
    if (run.text == text) return run;
  }
  ADD_FAILURE() << "no run " << text;
  static const StyledRun none;
  return none;
}

TEST(MarkdownStyleTest, StylesAModelAnswerBlockByBlock) {
  const MarkdownTheme theme = testTheme();
  const std::vector<StyledBlock> blocks = styledAnswer(theme);
  // heading, paragraph, 3 list entries, 2 task entries, quote, code, table, image paragraph
  ASSERT_EQ(blocks.size(), 11u);

  struct Expected {
    StyledBlockKind kind;
    std::string text;
    std::string marker;
    double indent;
    int quoteDepth;
    double spacingAfter;
  };
  // Indents step by 32, twice the 16-point body: "of numbers" sits at 64 under "Make a list" at
  // 32, and the quote is at 16 with depth 1. spacingAfter is 0 before a nested child and 4 at the
  // end of a nested list or between task items. It is 16 after a top-level list and other blocks,
  // and 0 after the final image paragraph.
  const std::vector<Expected> expected = {
      {StyledBlockKind::text, "Sorting in Python", "", 0, 0, 16},
      {StyledBlockKind::text, "Use sorted with a key, see the sorted docs.", "", 0, 0, 16},
      {StyledBlockKind::text, "Make a list", "1.", 32, 0, 0},
      {StyledBlockKind::text, "of numbers", "\u25E6", 64, 0, 4},
      {StyledBlockKind::text, "Sort it", "2.", 32, 0, 16},
      {StyledBlockKind::text, "tested", "\u2611", 32, 0, 4},
      {StyledBlockKind::text, "slow way", "\u2610", 32, 0, 16},
      {StyledBlockKind::text, "Stable: equal keys keep their order.", "", 16, 1, 16},
      {StyledBlockKind::codeBlock, "print(sorted(xs))", "", 0, 0, 16},
      {StyledBlockKind::table, "", "", 0, 0, 16},
      {StyledBlockKind::text, "chart", "", 0, 0, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blocks[i].kind, expected[i].kind);
    EXPECT_EQ(plainText(blocks[i].runs), expected[i].text);
    EXPECT_EQ(blocks[i].marker, expected[i].marker);
    EXPECT_DOUBLE_EQ(blocks[i].indent, expected[i].indent);
    EXPECT_EQ(blocks[i].quoteDepth, expected[i].quoteDepth);
    EXPECT_DOUBLE_EQ(blocks[i].spacingAfter, expected[i].spacingAfter);
  }

  // The heading: level 2 at 1.5 em, semibold, no space above the first block.
  const StyledRun& heading = blocks[0].runs.at(0);
  EXPECT_EQ(heading.font, Font::systemFont(24, FontWeight::semibold));
  EXPECT_DOUBLE_EQ(blocks[0].spacingBefore, 0);

  const StyledBlock& paragraph = blocks[1];
  EXPECT_EQ(runWithText(paragraph, "Use ").font, Font::systemFont(16));
  EXPECT_EQ(runWithText(paragraph, "Use ").foreground, theme.textColor);
  EXPECT_EQ(runWithText(paragraph, "sorted").font.weight, FontWeight::semibold);
  EXPECT_TRUE(runWithText(paragraph, "key").font.italic);
  const StyledRun& linkText = runWithText(paragraph, "the ");
  EXPECT_EQ(linkText.foreground, theme.linkColor);
  EXPECT_EQ(linkText.link, "https://docs.example.com/sorted");
  // Run 6 is taken by position because runWithText would return the bold "sorted" at run 1. This
  // one keeps the link's colour and target but uses the monospaced font at 0.85 of 16, which is
  // 13.6 points, over the inline code background.
  const StyledRun& inlineCode = paragraph.runs.at(6);
  EXPECT_EQ(inlineCode.text, "sorted");
  EXPECT_EQ(inlineCode.font, Font::monospacedSystemFont(16 * 0.85));
  EXPECT_EQ(inlineCode.background, std::optional<Color>(theme.inlineCodeBackground));
  EXPECT_EQ(inlineCode.link, "https://docs.example.com/sorted");
  EXPECT_EQ(inlineCode.foreground, theme.linkColor);

  EXPECT_TRUE(runWithText(blocks[6], "slow way").strikethrough);
  // Quote text is drawn in the secondary colour, not the body colour.
  EXPECT_EQ(blocks[7].runs.at(0).foreground, theme.secondaryTextColor);

  const StyledBlock& code = blocks[8];
  EXPECT_EQ(code.background, std::optional<Color>(theme.codeBlockBackground));
  EXPECT_EQ(code.runs.at(0).font, Font::monospacedSystemFont(16 * 0.85));

  const StyledBlock& table = blocks[9];
  // The header row and one body row; the dash line under the header yields no row.
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_TRUE(table.rows[0].header);
  EXPECT_EQ(table.rows[0].cells[0].runs.at(0).font.weight, FontWeight::semibold);
  EXPECT_EQ(table.rows[1].cells[0].runs.at(0).font.weight, FontWeight::regular);
  // The colons on both sides of the second column's dash line give centre alignment.
  EXPECT_EQ(table.rows[1].cells[1].alignment, TableAlignment::center);
  EXPECT_EQ(plainText(table.rows[1].cells[1].runs), "1 ms");
}

// With a body of 20, a level 1 heading is 40 (twice the body) and level 3 is 25 (1.25 times),
// while the spacing of 24 above and 16 below is not scaled. The heading after "Intro" gets its 24
// above, unlike a first block.
TEST(MarkdownStyleTest, HeadingsHaveSpaceAboveAndBelowAndScaleWithTheBody) {
  const MarkdownTheme theme = testTheme().withBodyText(Color::white(), 20);
  const auto blocks = styleMarkdown(parseMarkdown("Intro\n\n# One\n\n### Three\n\ntext"), theme);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_DOUBLE_EQ(blocks[1].spacingBefore, 24);
  EXPECT_DOUBLE_EQ(blocks[1].spacingAfter, 16);
  EXPECT_DOUBLE_EQ(blocks[1].runs.at(0).font.pointSize, 40);
  EXPECT_DOUBLE_EQ(blocks[2].runs.at(0).font.pointSize, 25);
  EXPECT_EQ(blocks[3].runs.at(0).foreground, Color::white());
  EXPECT_DOUBLE_EQ(blocks[3].runs.at(0).font.pointSize, 20);
}

TEST(MarkdownStyleTest, BodyReplacementKeepsTheRestOfTheGitHubTheme) {
  const MarkdownTheme base = MarkdownTheme::gitHub();
  const MarkdownTheme theme = base.withBodyText(Color::white(), 16);
  EXPECT_EQ(theme.textColor, Color::white());
  EXPECT_DOUBLE_EQ(theme.bodyFontSize, 16);
  EXPECT_EQ(theme.linkColor, base.linkColor);
  EXPECT_EQ(theme.codeBlockBackground, base.codeBlockBackground);
  // The link colour resolves differently in dark and light styles, so withBodyText must carry the
  // whole colour over, not one resolved value.
  EXPECT_NE(base.linkColor.resolved(UserInterfaceStyle::dark),
            base.linkColor.resolved(UserInterfaceStyle::light));
  EXPECT_DOUBLE_EQ(theme.headingSpacingBefore, 24);
  EXPECT_DOUBLE_EQ(theme.headingSpacingAfter, 16);
  EXPECT_EQ(theme.strongWeight, FontWeight::semibold);
  EXPECT_DOUBLE_EQ(theme.inlineCodeScale, 0.85);
}

// Only fenced blocks reach the highlighter, with the code inside the fences and the info string,
// which is empty when no language is given. For "print(1)" the spans are "print" in the keyword
// colour and "(1)" with no colour, which falls back to codeBlockTextColor.
TEST(MarkdownStyleTest, FencedCodeGoesThroughTheHighlighter) {
  std::vector<std::pair<std::string, std::string>> calls;
  const Color keyword(1, 0, 0);
  const CodeBlockHighlighter highlighter = [&](const std::string& code, const std::string& info) {
    calls.push_back({code, info});
    return std::vector<CodeSpan>{{"print", keyword}, {code.substr(5), std::nullopt}};
  };
  const MarkdownTheme theme = testTheme();
  const auto blocks = styleMarkdown(
      parseMarkdown("```python\nprint(1)\n```\n\n```\nprint(2)\n```\n\n    print(3)\n"), theme,
      highlighter);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"print(1)", "python"},
                                                                     {"print(2)", ""}}));
  const Font code = Font::monospacedSystemFont(16 * 0.85);
  EXPECT_EQ(blocks[0].runs, (std::vector<StyledRun>{
                                {"print", code, keyword, std::nullopt, "", false},
                                {"(1)", code, theme.codeBlockTextColor, std::nullopt, "", false}}));
  // An indented block is not a fenced one: shown as it is.
  EXPECT_EQ(blocks[2].runs, (std::vector<StyledRun>{{"print(3)", code, theme.codeBlockTextColor,
                                                     std::nullopt, "", false}}));
}

// Weights the channels with the Rec. 709 luminance coefficients, applied directly to the channel
// values.
double luminance(const Color& color) {
  return 0.2126 * color.red() + 0.7152 * color.green() + 0.0722 * color.blue();
}

// A user's bubble replaces the body colour with white; code, fenced or
// indented, must still stand out from the light or dark code background.
TEST(MarkdownStyleTest, CodeStaysReadableUnderAReplacedBodyColour) {
  const CodeBlockHighlighter highlighter = [](const std::string& code, const std::string&) {
    return std::vector<CodeSpan>{{code, std::nullopt}};
  };
  // For a white and a black body and both appearance styles, every code run must differ from the
  // code background by more than 0.6 in luminance. So code colour cannot just follow the body
  // colour. blocks[0]'s background is used for both blocks, so the indented and fenced blocks are
  // expected to share it.
  for (const Color& body : {Color::white(), Color::black()}) {
    const MarkdownTheme theme = MarkdownTheme::gitHub().withBodyText(body, 16);
    const auto blocks = styleMarkdown(
        parseMarkdown("    return mid   # found it\n\n```\nx = 1\n```\n"), theme, highlighter);
    ASSERT_EQ(blocks.size(), 2u);
    for (const UserInterfaceStyle style : {UserInterfaceStyle::light, UserInterfaceStyle::dark}) {
      const Color background = blocks[0].background->resolved(style);
      for (const StyledBlock& block : blocks) {
        ASSERT_EQ(block.runs.size(), 1u);
        const Color text = block.runs[0].foreground.resolved(style);
        EXPECT_GT(std::abs(luminance(text) - luminance(background)), 0.6)
            << block.runs[0].text << " in "
            << (style == UserInterfaceStyle::dark ? "dark" : "light") << " with body "
            << luminance(body);
      }
    }
  }
}

// An empty fence still yields a code block with no runs and never calls the highlighter. A bare
// "-" becomes its own block with the default bullet and no runs, ahead of "b".
TEST(MarkdownStyleTest, EmptyCodeBlockAndEmptyListItemKeepTheirPlace) {
  int calls = 0;
  const CodeBlockHighlighter highlighter = [&](const std::string&, const std::string&) {
    ++calls;
    return std::vector<CodeSpan>{};
  };
  const auto blocks =
      styleMarkdown(parseMarkdown("```\n```\n\n-\n- b\n"), testTheme(), highlighter);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].kind, StyledBlockKind::codeBlock);
  EXPECT_TRUE(blocks[0].runs.empty());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(blocks[1].marker, "\u2022");
  EXPECT_TRUE(blocks[1].runs.empty());
}

// With 10000 nested list markers, the final text must survive and the indent stays within
// kMarkdownMaxNesting levels of 32 points. With 10000 quote markers, one block results with depth
// at most kMarkdownMaxNesting.
TEST(MarkdownStyleTest, HostileDocumentsStyleWithinTheNestingLimit) {
  std::string lists;
  for (int i = 0; i < 10000; ++i) lists += "- ";
  const auto blocks = styleMarkdown(parseMarkdown(lists + "deep"), testTheme());
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(plainText(blocks.back().runs), "deep");
  EXPECT_LE(blocks.back().indent, kMarkdownMaxNesting * 2 * 16.0);

  const auto quotes = styleMarkdown(parseMarkdown(std::string(10000, '>') + " q"), testTheme());
  ASSERT_EQ(quotes.size(), 1u);
  EXPECT_LE(quotes[0].quoteDepth, kMarkdownMaxNesting);
  EXPECT_EQ(plainText(quotes[0].runs), "q");
}

}  // namespace
}  // namespace tz
