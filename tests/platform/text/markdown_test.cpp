/*
 * Checks parseMarkdown and validUtf8 against the kind of Markdown models write, by parsing strings
 * and inspecting the resulting tree of Blocks, whose inlines, literal, table rows and children
 * hold the content. The helpers containerDepth and allText walk that tree with explicit stacks, so
 * checking deeply nested hostile output cannot itself overflow the call stack. Further tests cover
 * kept line breaks, the nesting limit, blocks large enough to span several parser pieces,
 * cancellation through a Task token and repair of malformed UTF-8.
 */
#include "text/markdown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dispatch/task.h"
#include "text/utf8.h"

namespace tz {
namespace {

// Expects exactly one top-level block of the given kind; on an empty document it still returns a
// reference to a static default Block, so callers' later checks fail instead of indexing past the
// end.
const Block& only(const MarkdownDocument& document, BlockKind kind) {
  EXPECT_EQ(document.blocks.size(), 1u);
  static const Block none;
  if (document.blocks.empty()) return none;
  EXPECT_EQ(document.blocks[0].kind, kind);
  return document.blocks[0];
}

// Builds a run with only its text set, so comparing with operator== also requires every style flag
// and the link to be at their defaults.
InlineRun run(std::string text) {
  InlineRun result;
  result.text = std::move(text);
  return result;
}

// Only block quotes, lists and list items count as nesting levels; paragraphs, code blocks and
// tables add nothing to containerDepth.
bool isContainer(const Block& block) {
  return block.kind == BlockKind::blockQuote || block.kind == BlockKind::list ||
         block.kind == BlockKind::listItem;
}

// How deep containers nest in `blocks`, walked without recursion.
int containerDepth(const std::vector<Block>& blocks) {
  std::vector<std::pair<const Block*, int>> stack;
  // Top-level containers start at depth 1 and leaves at 0; each child adds one only if it is
  // itself a container, so a quote holding a list holding an item reaches 3.
  for (const Block& block : blocks) stack.push_back({&block, isContainer(block) ? 1 : 0});
  int deepest = 0;
  // Pop order does not matter here because only the maximum depth is kept.
  while (!stack.empty()) {
    auto [block, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (const Block& child : block->children) {
      stack.push_back({&child, depth + (isContainer(child) ? 1 : 0)});
    }
  }
  return deepest;
}

// Every text of the document, in order, without recursion.
std::string allText(const MarkdownDocument& document) {
  std::string text;
  std::vector<const Block*> stack;
  // Blocks are pushed in reverse so the first one is popped first and text comes out in document
  // order; children are pushed reversed for the same reason.
  for (auto it = document.blocks.rbegin(); it != document.blocks.rend(); ++it)
    stack.push_back(&*it);
  while (!stack.empty()) {
    const Block* block = stack.back();
    stack.pop_back();
    // Each block contributes its inline text, then its literal (code or HTML), then its table
    // cells row by row, before any of its children.
    text += plainText(block->inlines) + block->literal;
    for (const TableRow& row : block->rows) {
      for (const auto& cell : row.cells) text += plainText(cell);
    }
    for (auto it = block->children.rbegin(); it != block->children.rend(); ++it) {
      stack.push_back(&*it);
    }
  }
  return text;
}

// A named Markdown input plus a checker that receives the parsed document; the name feeds
// SCOPED_TRACE so a failure reports which case it came from.
struct Case {
  const char* name;
  std::string markdown;
  std::function<void(const MarkdownDocument&)> check;
};

// Pieces of the kind of answers a model writes, each checked on its blocks.
const std::vector<Case>& answerCases() {
  // Built once on first call and shared by every later call.
  static const std::vector<Case> cases = {
      {"nested lists", "1. Install the tools:\n   - a compiler\n   - CMake\n2. Build it\n",
       [](const MarkdownDocument& d) {
         const Block& list = only(d, BlockKind::list);
         EXPECT_TRUE(list.ordered);
         EXPECT_EQ(list.start, 1);
         // The first item holds its paragraph and then the nested unordered list, which is why the
         // inner list is children[1] below.
         ASSERT_EQ(list.children.size(), 2u);
         const Block& first = list.children[0];
         ASSERT_EQ(first.children.size(), 2u);
         EXPECT_EQ(plainText(first.children[0].inlines), "Install the tools:");
         const Block& inner = first.children[1];
         EXPECT_EQ(inner.kind, BlockKind::list);
         EXPECT_FALSE(inner.ordered);
         ASSERT_EQ(inner.children.size(), 2u);
         // Second item of the inner list, then that item's paragraph.
         EXPECT_EQ(plainText(inner.children[1].children[0].inlines), "CMake");
         EXPECT_EQ(plainText(list.children[1].children[0].inlines), "Build it");
       }},
      {"ordered list keeps its start", "3. third\n4. fourth\n",
       [](const MarkdownDocument& d) {
         const Block& list = only(d, BlockKind::list);
         EXPECT_EQ(list.start, 3);
         // No blank line between the items keeps the list tight; the next case's blank line makes
         // it loose.
         EXPECT_TRUE(list.tight);
       }},
      {"loose list", "- one\n\n- two\n",
       [](const MarkdownDocument& d) { EXPECT_FALSE(only(d, BlockKind::list).tight); }},
      {"table", "| Name | Score |\n|:-----|------:|\n| Ann | 10 |\n| **Bob** | `9` |\n",
       [](const MarkdownDocument& d) {
         const Block& table = only(d, BlockKind::table);
         // The delimiter row's colon on the left gives left alignment and on the right gives right
         // alignment, one entry per column.
         EXPECT_EQ(table.alignments,
                   (std::vector<TableAlignment>{TableAlignment::left, TableAlignment::right}));
         // The header counts as a row and the delimiter row does not, so two body rows make three.
         ASSERT_EQ(table.rows.size(), 3u);
         EXPECT_TRUE(table.rows[0].header);
         EXPECT_FALSE(table.rows[1].header);
         EXPECT_EQ(plainText(table.rows[0].cells[1]), "Score");
         ASSERT_EQ(table.rows[2].cells.size(), 2u);
         // Each cell is a sequence of runs; [0] is its first run, carrying the style of the bold
         // name and the backtick code.
         EXPECT_TRUE(table.rows[2].cells[0][0].strong);
         EXPECT_TRUE(table.rows[2].cells[1][0].code);
         EXPECT_EQ(table.rows[2].cells[1][0].text, "9");
       }},
      {"task list", "- [x] Write the tests\n- [ ] Ship it\n- plain item\n",
       [](const MarkdownDocument& d) {
         const Block& list = only(d, BlockKind::list);
         ASSERT_EQ(list.children.size(), 3u);
         // "[x]" gives true, "[ ]" gives false and an item without a box gives nullopt; the box
         // marker is removed from the item's text.
         EXPECT_EQ(list.children[0].taskChecked, std::optional<bool>(true));
         EXPECT_EQ(list.children[1].taskChecked, std::optional<bool>(false));
         EXPECT_EQ(list.children[2].taskChecked, std::nullopt);
         EXPECT_EQ(plainText(list.children[1].children[0].inlines), "Ship it");
       }},
      {"fenced block with a tag", "```python\nprint('hi')\n```\n",
       [](const MarkdownDocument& d) {
         const Block& code = only(d, BlockKind::codeBlock);
         EXPECT_TRUE(code.fenced);
         EXPECT_EQ(code.info, "python");
         EXPECT_EQ(code.literal, "print('hi')\n");
       }},
      {"indented code block", "    int x = 1;\n",
       [](const MarkdownDocument& d) {
         const Block& code = only(d, BlockKind::codeBlock);
         EXPECT_FALSE(code.fenced);
         EXPECT_EQ(code.info, "");
         EXPECT_EQ(code.literal, "int x = 1;\n");
       }},
      {"inline code inside a link", "See [the `map` function](https://example.com/map).",
       [](const MarkdownDocument& d) {
         const Block& paragraph = only(d, BlockKind::paragraph);
         // Five runs: "See ", "the " with the link, "map" as code with the link, " function" with
         // the link, and the closing ".".
         ASSERT_EQ(paragraph.inlines.size(), 5u);
         EXPECT_EQ(paragraph.inlines[0], run("See "));
         InlineRun code = run("map");
         code.code = true;
         code.link = "https://example.com/map";
         EXPECT_EQ(paragraph.inlines[2], code);
         EXPECT_EQ(paragraph.inlines[1].link, "https://example.com/map");
         EXPECT_FALSE(paragraph.inlines[1].code);
         EXPECT_EQ(paragraph.inlines[4], run("."));
       }},
      {"raw HTML stays literal text", "<script>alert(1)</script>\n\nUse <b>bold</b> here",
       [](const MarkdownDocument& d) {
         // The script line becomes an HTML block kept as its literal source, while inline tags
         // stay plain text and never turn on styles such as strong.
         ASSERT_EQ(d.blocks.size(), 2u);
         EXPECT_EQ(d.blocks[0].kind, BlockKind::htmlBlock);
         EXPECT_EQ(d.blocks[0].literal, "<script>alert(1)</script>\n");
         EXPECT_EQ(plainText(d.blocks[1].inlines), "Use <b>bold</b> here");
         for (const InlineRun& r : d.blocks[1].inlines) EXPECT_FALSE(r.strong);
       }},
      {"image shows its alt text", "Here: ![A cat on a mat](https://example.com/cat.png)",
       [](const MarkdownDocument& d) {
         const Block& paragraph = only(d, BlockKind::paragraph);
         // Two runs: the leading "Here: " and the alt text; the image flag is set but no link is
         // kept for the picture's source.
         ASSERT_EQ(paragraph.inlines.size(), 2u);
         EXPECT_EQ(paragraph.inlines[1].text, "A cat on a mat");
         EXPECT_TRUE(paragraph.inlines[1].image);
         EXPECT_EQ(paragraph.inlines[1].link, "");
       }},
      {"heading and inline styles", "## Result\n*quick* **bold** ~~gone~~",
       [](const MarkdownDocument& d) {
         ASSERT_EQ(d.blocks.size(), 2u);
         EXPECT_EQ(d.blocks[0].kind, BlockKind::heading);
         EXPECT_EQ(d.blocks[0].headingLevel, 2);
         const auto& runs = d.blocks[1].inlines;
         // Five runs alternate styled words and the single spaces between them; the heading ends
         // its own block even without a blank line after it.
         ASSERT_EQ(runs.size(), 5u);
         EXPECT_TRUE(runs[0].emphasis);
         EXPECT_TRUE(runs[2].strong);
         EXPECT_TRUE(runs[4].strikethrough);
         EXPECT_FALSE(runs[4].strong);
       }},
      {"hard and soft breaks", "first  \nsecond\nthird",
       [](const MarkdownDocument& d) {
         const auto& runs = only(d, BlockKind::paragraph).inlines;
         // Two trailing spaces make a hard break run whose text is a newline, while the following
         // plain newline is a soft break read as a space.
         ASSERT_EQ(runs.size(), 3u);
         EXPECT_EQ(runs[0].text, "first");
         EXPECT_TRUE(runs[1].lineBreak);
         EXPECT_EQ(runs[1].text, "\n");
         EXPECT_EQ(runs[2].text, "second third");
       }},
      {"bare address becomes a link", "Docs at https://example.com/docs today",
       [](const MarkdownDocument& d) {
         const auto& runs = only(d, BlockKind::paragraph).inlines;
         // Three runs: the text before, the address as both text and link, and the text after.
         ASSERT_EQ(runs.size(), 3u);
         EXPECT_EQ(runs[1].text, "https://example.com/docs");
         EXPECT_EQ(runs[1].link, "https://example.com/docs");
       }},
      {"quotes and rule", "> Note\n>> inner\n\n---\n",
       [](const MarkdownDocument& d) {
         // Inside the quote, "Note" is a paragraph and ">>" opens a nested quote; the blank line
         // ends the quote, so "---" is a thematic break.
         ASSERT_EQ(d.blocks.size(), 2u);
         const Block& quote = d.blocks[0];
         EXPECT_EQ(quote.kind, BlockKind::blockQuote);
         ASSERT_EQ(quote.children.size(), 2u);
         EXPECT_EQ(quote.children[1].kind, BlockKind::blockQuote);
         EXPECT_EQ(plainText(quote.children[1].children[0].inlines), "inner");
         EXPECT_EQ(d.blocks[1].kind, BlockKind::thematicBreak);
       }},
      {"empty text", "", [](const MarkdownDocument& d) { EXPECT_TRUE(d.blocks.empty()); }},
  };
  return cases;
}

TEST(MarkdownTest, ParsesModelAnswers) {
  for (const Case& c : answerCases()) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE labels any failure from this check with the case name.
    c.check(parseMarkdown(c.markdown));
  }
}

// Typed text keeps its line breaks: each one breaks the line as a hard break
// does, and the rest of the Markdown (code blocks, lists) is read as usual.
TEST(MarkdownTest, KeptLineBreaksBreakTheLineWhereTheTextDid) {
  // Aggregate-initialises the first option to true, which the expectations below show makes each
  // newline a hard break.
  const MarkdownOptions keep{true};
  const MarkdownDocument typed = parseMarkdown("first\nsecond\n**third**", keep);
  const auto& runs = only(typed, BlockKind::paragraph).inlines;
  // Five runs: "first", a break, "second", a break, then strong "third".
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(plainText(runs), "first\nsecond\nthird");
  EXPECT_TRUE(runs[1].lineBreak);
  EXPECT_TRUE(runs[3].lineBreak);
  EXPECT_TRUE(runs[4].strong);

  // With the option on, fenced code still keeps its own newlines and list markers still start a
  // list.
  const MarkdownDocument code = parseMarkdown("```\na\nb\n```\n- one\n- two", keep);
  ASSERT_EQ(code.blocks.size(), 2u);
  EXPECT_EQ(code.blocks[0].literal, "a\nb\n");
  EXPECT_EQ(code.blocks[1].kind, BlockKind::list);
  // Newlines become breaks inside the paragraph instead of splitting it.
  EXPECT_EQ(parseMarkdown("first\nsecond", keep).blocks.size(), 1u) << "still one paragraph";
}

// A hostile input plus a piece of text that must still be found in the parsed document.
struct HostileCase {
  const char* name;
  std::string markdown;
  std::string mustContain;
};

// Hostile or broken input: the parse ends, containers stay within the limit
// and the text survives.
TEST(MarkdownTest, HostileInputIsParsedWithoutExhaustingTheStack) {
  std::string indentedList;
  // Line i is indented by 2·i spaces, so each line nests one level deeper than the previous one;
  // the last line has 1,998 spaces.
  for (int i = 0; i < 1000; ++i) indentedList += std::string(2 * i, ' ') + "- level\n";
  const std::vector<HostileCase> cases = {
      {"10,000 list levels on one line",
       [] {
         std::string s;
         // Ten thousand "- " markers on one line, each of which would open a list inside the
         // previous item.
         for (int i = 0; i < 10000; ++i) s += "- ";
         return s + "deep";
       }(),
       "deep"},
      {"1,000 indented list levels", indentedList, "level"},
      {"10,000 block quotes", std::string(10000, '>') + " deepest", "deepest"},
      {"10,000 emphasis markers", std::string(10000, '*') + "x" + std::string(10000, '*'), "x"},
      {"10,000 open brackets", std::string(10000, '[') + "y", "y"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkdownDocument document = parseMarkdown(c.markdown);
    // Nesting is capped at kMarkdownMaxNesting, and the innermost text must still appear even
    // though the cap flattens the structure holding it.
    EXPECT_LE(containerDepth(document.blocks), kMarkdownMaxNesting);
    EXPECT_NE(allText(document).find(c.mustContain), std::string::npos);
  }
}

TEST(MarkdownTest, DeepContainersKeepTheirContentAtTheLimit) {
  std::string quotes;
  // Line i begins with i + 1 '>' markers, so quotes deepen from 1 to 100; the equality below holds
  // only if kMarkdownMaxNesting is at most 100.
  for (int i = 0; i < 100; ++i)
    quotes += std::string(i + 1, '>') + " line " + std::to_string(i) + "\n";
  const MarkdownDocument document = parseMarkdown(quotes);
  EXPECT_EQ(containerDepth(document.blocks), kMarkdownMaxNesting);
  const std::string text = allText(document);
  // Both the shallowest and the deepest line survive the cap.
  EXPECT_NE(text.find("line 0"), std::string::npos);
  EXPECT_NE(text.find("line 99"), std::string::npos);
}

TEST(MarkdownTest, MegabyteCodeBlockIsKeptWhole) {
  std::string code;
  while (code.size() < (1 << 20)) code += "for (int i = 0; i < n; ++i) sum += values[i];\n";
  // The fence opens with the info string "cpp" and closes after the generated code.
  const MarkdownDocument document = parseMarkdown("```cpp\n" + code + "```\n");
  const Block& block = only(document, BlockKind::codeBlock);
  // The literal equals the input code byte for byte, trailing newline included, at over a
  // megabyte.
  EXPECT_EQ(block.literal, code);
  EXPECT_EQ(block.info, "cpp");
}

// Long texts are fed to the parser in pieces: a paragraph, a table and a
// quote that run over several pieces come out whole.
TEST(MarkdownTest, BlocksLongerThanAPieceAreKeptWhole) {
  std::string paragraph;
  while (paragraph.size() < 600 * 1024) paragraph += "a *long* line of the answer\n";
  std::string table = "| n | square |\n|--:|--:|\n";
  for (int n = 0; n < 20000; ++n)
    table += "| " + std::to_string(n) + " | " + std::to_string(n * n) + " |\n";
  std::string quote;
  while (quote.size() < 300 * 1024) quote += "> quoted `code` line\n";
  // Blank lines separate the three blocks, each of which is longer than one piece.
  const MarkdownDocument document = parseMarkdown(paragraph + "\n" + table + "\n" + quote);
  ASSERT_EQ(document.blocks.size(), 3u);
  EXPECT_EQ(document.blocks[0].kind, BlockKind::paragraph);
  std::string words;
  // Each emphasised run is exactly "long", so no emphasis was cut across a piece boundary.
  for (const InlineRun& run : document.blocks[0].inlines) {
    if (run.emphasis) {
      EXPECT_EQ(run.text, "long");
    }
    words += run.text;
  }
  // Expected text drops the final newline, turns newlines into spaces as soft breaks do and
  // removes the '*' markers, so "a *long* x\na *long* x\n" becomes "a long x a long x".
  std::string expected = paragraph.substr(0, paragraph.size() - 1);
  for (char& c : expected) c = c == '\n' ? ' ' : c;
  std::erase(expected, '*');
  EXPECT_EQ(words, expected);
  EXPECT_EQ(document.blocks[1].kind, BlockKind::table);
  // Twenty thousand body rows plus the header; the delimiter row is not a row.
  EXPECT_EQ(document.blocks[1].rows.size(), 20001u);
  EXPECT_EQ(document.blocks[2].kind, BlockKind::blockQuote);
  // Consecutive quote lines form one quote holding one paragraph.
  ASSERT_EQ(document.blocks[2].children.size(), 1u);
}

// A parse on a worker ends with CancellationError once its task is cancelled.
TEST(MarkdownTest, CancelledParseEnds) {
  std::string text;
  while (text.size() < 1024 * 1024) text += "words of a long answer\n\n";
  // Both a short text and one of about a megabyte must throw when their task is cancelled before
  // the parse starts.
  for (const std::string& shown : {std::string("short"), text}) {
    Task task;
    task.cancel();
    EXPECT_THROW(parseMarkdown(shown, {}, task.token()), CancellationError);
  }
  // A token from a running, uncancelled task gives the same document as a parse with no token.
  Task running;
  EXPECT_EQ(parseMarkdown("*a*", {}, running.token()), parseMarkdown("*a*"));
}

TEST(MarkdownTest, InvalidUtf8BecomesReplacementCharacters) {
  // Mixes cut-short and invalid byte sequences, one of them inside strong markers.
  const std::string text = "caf\xC3 \xFF\xFE ok **b\xE2\x82**";
  const MarkdownDocument document = parseMarkdown(text);
  const std::string shown = allText(document);
  // Running validUtf8 on the output changes nothing, so the parse already produced valid UTF-8.
  EXPECT_EQ(validUtf8(shown), shown);
  EXPECT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(shown.find("ok"), std::string::npos);
}

TEST(Utf8Test, ReplacesEveryMalformedByte) {
  // Each pair is an input and the exact output validUtf8 must give for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
  };
  // Streaming the input prints it with any failure.
  for (const auto& [input, expected] : cases) EXPECT_EQ(validUtf8(input), expected) << input;
}

}  // namespace
}  // namespace tz
