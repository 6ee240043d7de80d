#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class CancellationToken;

// One piece of inline text with its styles. Soft breaks become a space and
// hard breaks a "\n" run with `lineBreak` set. Raw HTML is kept as its
// literal source text. An image becomes its alt text with `image` set; images
// are never fetched.
struct InlineRun {
  std::string text;
  bool emphasis = false;
  bool strong = false;
  bool strikethrough = false;
  bool code = false;
  bool lineBreak = false;
  bool image = false;
  std::string link;  // empty when the run is not inside a link

  friend bool operator==(const InlineRun&, const InlineRun&) = default;
};

enum class TableAlignment { none, left, center, right };

struct TableRow {
  bool header = false;
  std::vector<std::vector<InlineRun>> cells;

  friend bool operator==(const TableRow&, const TableRow&) = default;
};

enum class BlockKind {
  paragraph,
  heading,
  blockQuote,
  list,
  listItem,
  codeBlock,
  htmlBlock,
  table,
  thematicBreak
};

// A block of a parsed document. Which fields are used depends on the kind:
// paragraph and heading hold `inlines`; block quote, list and list item hold
// `children`; code and HTML blocks hold `literal`; tables hold `rows`.
struct Block {
  BlockKind kind = BlockKind::paragraph;
  std::vector<InlineRun> inlines;
  std::vector<Block> children;
  int headingLevel = 0;  // 1..6
  // Lists.
  bool ordered = false;
  int start = 1;
  bool tight = true;
  // List items: set for task items, true when checked.
  std::optional<bool> taskChecked;
  // Code blocks: the info string of a fenced block (empty for indented ones).
  std::string info;
  bool fenced = false;
  std::string literal;
  // Tables.
  std::vector<TableAlignment> alignments;
  std::vector<TableRow> rows;

  friend bool operator==(const Block&, const Block&) = default;
};

struct MarkdownDocument {
  std::vector<Block> blocks;

  friend bool operator==(const MarkdownDocument&, const MarkdownDocument&) = default;
};

// Containers (block quotes, lists, items) nested deeper than this keep their
// content at this depth, so a hostile text cannot exhaust the stack.
constexpr int kMarkdownMaxNesting = 32;

struct MarkdownOptions {
  // A line break inside a paragraph breaks the line, as typed, instead of
  // joining the two lines with a space.
  bool keepsLineBreaks = false;
};

// Parses GitHub-flavoured Markdown (tables, strikethrough, autolinks, the tag
// filter and task lists). Invalid UTF-8 is replaced with U+FFFD.
MarkdownDocument parseMarkdown(std::string_view text, MarkdownOptions options = {});
// The same, for a worker: throws CancellationError once `token` is
// cancelled, looking at it between pieces of the text and of the tree.
MarkdownDocument parseMarkdown(std::string_view text, MarkdownOptions options,
                               const CancellationToken& token);

// The plain text of inline runs, as shown.
std::string plainText(const std::vector<InlineRun>& runs);

}  // namespace tz
