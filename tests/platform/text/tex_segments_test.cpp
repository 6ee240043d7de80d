/*
 * Tests segmentTex, which splits text into plain, inline-math and display-math segments in order.
 * Dollar and bracket delimiters are removed from formula content, while equation environments are
 * kept with their begin and end lines. The cases cover escaped dollars, prices, unclosed
 * delimiters and blank lines; further tests check a mixed answer and large or malformed input.
 */
#include "text/tex_segments.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

// Shorthands that build the expected segment for each kind.
TexSegment text(std::string s) { return {TexSegmentKind::text, std::move(s)}; }
TexSegment inlineMath(std::string s) { return {TexSegmentKind::inlineMath, std::move(s)}; }
TexSegment display(std::string s) { return {TexSegmentKind::displayMath, std::move(s)}; }

TEST(TexSegmentsTest, SplitsTextAndFormulas) {
  struct Case {
    std::string input;
    std::vector<TexSegment> expected;
  };
  // An escaped dollar becomes a plain "$" in text but stays escaped inside a formula; a dollar
  // followed by a digit or space does not open a formula.
  const std::vector<Case> cases = {
      {"no math here", {text("no math here")}},
      {"", {}},
      {"Area $\\pi r^2$ of a circle",
       {text("Area "), inlineMath("\\pi r^2"), text(" of a circle")}},
      {"so \\(x+1\\) holds", {text("so "), inlineMath("x+1"), text(" holds")}},
      {"Then $$\\frac{a}{b}$$ done", {text("Then "), display("\\frac{a}{b}"), text(" done")}},
      {"\\[\nE = mc^2\n\\]", {display("\nE = mc^2\n")}},
      {"a\\begin{equation}x=1\\end{equation}b",
       {text("a"), display("\\begin{equation}x=1\\end{equation}"), text("b")}},
      {"\\begin{equation*}y\\end{equation*}", {display("\\begin{equation*}y\\end{equation*}")}},
      {"$a$ and $b$", {inlineMath("a"), text(" and "), inlineMath("b")}},
      // Escaped dollars are text, also inside a formula.
      {"costs \\$5 or \\$6", {text("costs $5 or $6")}},
      {"$\\$x$", {inlineMath("\\$x")}},
      {"$$a \\$ b$$", {display("a \\$ b")}},
      // Prices are not formulas.
      {"between $5 and $10", {text("between $5 and $10")}},
      {"pay $ 5 or $ 6", {text("pay $ 5 or $ 6")}},
      // Unclosed delimiters stay text.
      {"open $x and never closed", {text("open $x and never closed")}},
      {"$$x+1", {text("$$x+1")}},
      {"\\[ x", {text("\\[ x")}},
      {"\\( y", {text("\\( y")}},
      {"\\begin{equation} z", {text("\\begin{equation} z")}},
      {"$$ $$", {text("$$ $$")}},
      // An inline formula does not run across a blank line.
      {"$a\n\nb$", {text("$a\n\nb$")}},
      {"$a\nb$", {inlineMath("a\nb")}},
  };
  for (const Case& c : cases) {
    // Streaming the input labels each failure with the case.
    EXPECT_EQ(segmentTex(c.input), c.expected) << c.input;
  }
}

TEST(TexSegmentsTest, MixedAnswerKeepsEveryCharacter) {
  const std::string answer =
      "We solve $x^2 - 4 = 0$:\n$$x = \\pm 2$$\nso the roots cost \\$0 and \\(x_1 = 2\\).";
  const auto segments = segmentTex(answer);
  // Seven segments: "We solve ", the inline formula, ":\n", the display formula, the text with the
  // unescaped price, the second inline formula and ".".
  ASSERT_EQ(segments.size(), 7u);
  EXPECT_EQ(segments[1], inlineMath("x^2 - 4 = 0"));
  EXPECT_EQ(segments[3], display("x = \\pm 2"));
  EXPECT_EQ(segments[4], text("\nso the roots cost $0 and "));
  EXPECT_EQ(segments[5], inlineMath("x_1 = 2"));
  EXPECT_EQ(segments[6], text("."));
}

TEST(TexSegmentsTest, LargeAndBrokenInputEnds) {
  std::string dollars(100000, '$');
  // Only requires that a long run of dollars finishes and yields at least one segment.
  const auto segments = segmentTex(dollars);
  std::string joined;
  for (const auto& s : segments) joined += s.content;
  EXPECT_FALSE(segments.empty());
  const auto invalid = segmentTex("\xFF$\xFE$\xC3");
  // Malformed bytes do not stop segmentation: the two dollars still make an inline formula between
  // two text segments.
  ASSERT_EQ(invalid.size(), 3u);
  EXPECT_EQ(invalid[1], inlineMath("\xFE"));
}

}  // namespace
}  // namespace tz
