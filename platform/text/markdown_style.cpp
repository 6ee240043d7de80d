/*
 * Converts a parsed MarkdownDocument into a flat list of StyledBlock in reading order, applying a
 * MarkdownTheme's fonts, colours and spacing. Styler recurses through the blocks with a Context
 * value that carries indentation, quote and list depth, list tightness and text colour down to
 * children; each nested level copies it and adds its own. Quotes, lists and items emit nothing
 * themselves. Their leaf blocks do, taking the pending list marker from marker_, and each
 * container adjusts the spacing of the last emitted block after its content. Code blocks go
 * through the optional highlighter, and inline runs get their font variants here.
 */
#include "text/markdown_style.h"

#include <algorithm>
#include <utility>

namespace tz {
namespace {

// Passed by value down the recursion, so what one container changes never reaches its siblings.
struct Context {
  double indent = 0;
  int quoteDepth = 0;
  int listDepth = 0;
  bool tightList = false;
  Color text;
};

// Depths 1 and 2 have their own bullets; depth 3 and deeper share the last one.
std::string bulletFor(int listDepth) {
  switch (listDepth) {
    case 1:
      return "\u2022";  // •
    case 2:
      return "\u25E6";  // ◦
    default:
      return "\u25AA";  // ▪
  }
}

// Drops exactly one trailing newline, so "x\n\n" becomes "x\n".
std::string withoutFinalNewline(const std::string& text) {
  if (!text.empty() && text.back() == '\n') return text.substr(0, text.size() - 1);
  return text;
}

class Styler {
 public:
  Styler(const MarkdownTheme& theme, const CodeBlockHighlighter& highlighter)
      : theme_(theme), highlighter_(highlighter) {}

  // The first block's space before and the last block's space after are zeroed, so the document
  // has no outer margins.
  std::vector<StyledBlock> style(const MarkdownDocument& document) {
    Context context;
    context.text = theme_.textColor;
    blocks(document.blocks, context);
    if (!out_.empty()) {
      out_.front().spacingBefore = 0;
      out_.back().spacingAfter = 0;
    }
    return std::move(out_);
  }

 private:
  // All indents and font sizes scale from the body font size.
  double em() const { return theme_.bodyFontSize; }

  void blocks(const std::vector<Block>& list, const Context& context) {
    for (const Block& child : list) block(child, context);
  }

  // The pending marker is taken and cleared, so a list item's marker lands only on the first block
  // emitted for that item.
  StyledBlock& emit(StyledBlockKind kind, const Context& context) {
    StyledBlock styled;
    styled.kind = kind;
    styled.indent = context.indent;
    styled.quoteDepth = context.quoteDepth;
    styled.marker = std::exchange(marker_, std::string());
    out_.push_back(std::move(styled));
    return out_.back();
  }

  void setLastSpacingAfter(double spacing) {
    if (!out_.empty()) out_.back().spacingAfter = spacing;
  }

  void block(const Block& block, const Context& context) {
    switch (block.kind) {
      case BlockKind::paragraph: {
        StyledBlock& styled = emit(StyledBlockKind::text, context);
        styled.runs = runs(block.inlines, Font::systemFont(em()), context.text);
        // Paragraphs in a tight list get no space after; list() then sets the item spacing on the
        // item's last block.
        styled.spacingAfter = context.tightList ? 0 : theme_.blockSpacing;
        return;
      }
      case BlockKind::heading: {
        // The level is clamped before indexing headingScale, so a level of 0 uses the first scale
        // and 9 the sixth.
        const int level = std::clamp(block.headingLevel, 1, 6);
        const Font font =
            Font::systemFont(em() * theme_.headingScale[level - 1], theme_.headingWeight);
        StyledBlock& styled = emit(StyledBlockKind::text, context);
        styled.runs = runs(block.inlines, font, context.text);
        styled.spacingBefore = theme_.headingSpacingBefore;
        styled.spacingAfter = theme_.headingSpacingAfter;
        return;
      }
      case BlockKind::blockQuote: {
        Context inner = context;
        inner.indent += theme_.quoteIndent * em();
        inner.quoteDepth += 1;
        // A quote resets tightness, so paragraphs inside a quote within a tight list keep block
        // spacing.
        inner.tightList = false;
        inner.text = theme_.secondaryTextColor;
        blocks(block.children, inner);
        // An empty quote emits nothing, so this then sets the spacing of whatever block came
        // before it.
        setLastSpacingAfter(theme_.blockSpacing);
        return;
      }
      case BlockKind::list:
        return list(block, context);
      case BlockKind::listItem:
        // Items are normally reached through list(), which sets their marker; here their children
        // pass straight through.
        return blocks(block.children, context);
      case BlockKind::codeBlock:
        return codeBlock(block, context);
      case BlockKind::htmlBlock: {
        StyledBlock& styled = emit(StyledBlockKind::text, context);
        styled.runs.push_back(StyledRun{withoutFinalNewline(block.literal), Font::systemFont(em()),
                                        context.text, std::nullopt, "", false});
        styled.spacingAfter = theme_.blockSpacing;
        return;
      }
      case BlockKind::table:
        return table(block, context);
      case BlockKind::thematicBreak: {
        StyledBlock& styled = emit(StyledBlockKind::thematicBreak, context);
        styled.spacingBefore = theme_.blockSpacing;
        styled.spacingAfter = theme_.blockSpacing;
        return;
      }
    }
  }

  void list(const Block& list, const Context& context) {
    Context inner = context;
    inner.listDepth += 1;
    inner.indent += theme_.listIndent * em();
    inner.tightList = list.tight;
    int number = list.start;
    for (std::size_t i = 0; i < list.children.size(); ++i) {
      const Block& item = list.children[i];
      if (item.taskChecked) {
        marker_ = *item.taskChecked ? "\u2611" : "\u2610";  // ☑ ☐
      } else if (list.ordered) {
        marker_ = std::to_string(number) + ".";
      } else {
        marker_ = bulletFor(inner.listDepth);
      }
      // The number advances for every item, task items included: a list starting at 3 whose first
      // item is a task numbers its second item "4.".
      ++number;
      const std::size_t before = out_.size();
      blocks(item.children, inner);
      // An item with no content still emits an empty text block, so its marker is drawn.
      if (out_.size() == before) emit(StyledBlockKind::text, inner);
      setLastSpacingAfter(list.tight ? theme_.listItemSpacing : theme_.blockSpacing);
    }
    marker_.clear();
    // Only the outermost list adds block spacing after its last item; for a nested list, the
    // enclosing list's item spacing overwrites that block's spacing anyway.
    if (context.listDepth == 0) setLastSpacingAfter(theme_.blockSpacing);
  }

  void codeBlock(const Block& block, const Context& context) {
    const Font font = Font::monospacedSystemFont(em() * theme_.codeBlockScale);
    const std::string code = withoutFinalNewline(block.literal);
    StyledBlock& styled = emit(StyledBlockKind::codeBlock, context);
    styled.background = theme_.codeBlockBackground;
    styled.spacingAfter = theme_.blockSpacing;
    // Only fenced, non-empty code is highlighted. Its spans become runs in order with the code
    // font, and a span with no colour takes codeBlockTextColor. Empty code gives a code block with
    // no runs.
    if (block.fenced && highlighter_ && !code.empty()) {
      for (CodeSpan& span : highlighter_(code, block.info)) {
        styled.runs.push_back(StyledRun{std::move(span.text), font,
                                        span.foreground.value_or(theme_.codeBlockTextColor),
                                        std::nullopt, "", false});
      }
    } else if (!code.empty()) {
      styled.runs.push_back(
          StyledRun{code, font, theme_.codeBlockTextColor, std::nullopt, "", false});
    }
  }

  void table(const Block& table, const Context& context) {
    StyledBlock& styled = emit(StyledBlockKind::table, context);
    styled.spacingAfter = theme_.blockSpacing;
    for (const TableRow& row : table.rows) {
      StyledTableRow styledRow;
      styledRow.header = row.header;
      // Every cell of a header row uses the theme's strong weight.
      const Font font =
          Font::systemFont(em(), row.header ? theme_.strongWeight : FontWeight::regular);
      for (std::size_t column = 0; column < row.cells.size(); ++column) {
        StyledTableCell cell;
        cell.runs = runs(row.cells[column], font, context.text);
        // Cells beyond the alignment list keep none.
        if (column < table.alignments.size()) cell.alignment = table.alignments[column];
        styledRow.cells.push_back(std::move(cell));
      }
      styled.rows.push_back(std::move(styledRow));
    }
  }

  // Strong only raises the weight, so a heavier base such as a heading font is kept. Code runs are
  // monospaced at inlineCodeScale times the base size, with a background. Links get linkColor in
  // place of the block's text colour, and their URL is copied through.
  std::vector<StyledRun> runs(const std::vector<InlineRun>& inlines, const Font& base,
                              const Color& text) const {
    std::vector<StyledRun> result;
    for (const InlineRun& run : inlines) {
      StyledRun styled{run.text, base, text, std::nullopt, run.link, run.strikethrough};
      if (run.strong && styled.font.weight < theme_.strongWeight) {
        styled.font.weight = theme_.strongWeight;
      }
      styled.font.italic = run.emphasis;
      if (run.code) {
        styled.font.design = FontDesign::monospaced;
        styled.font.pointSize = base.pointSize * theme_.inlineCodeScale;
        styled.background = theme_.inlineCodeBackground;
      }
      if (!run.link.empty()) styled.foreground = theme_.linkColor;
      result.push_back(std::move(styled));
    }
    return result;
  }

  const MarkdownTheme& theme_;
  const CodeBlockHighlighter& highlighter_;
  std::vector<StyledBlock> out_;
  std::string marker_;
};

}  // namespace

std::vector<StyledBlock> styleMarkdown(const MarkdownDocument& document, const MarkdownTheme& theme,
                                       const CodeBlockHighlighter& highlighter) {
  // A fresh Styler per call, since it accumulates its output and marker.
  return Styler(theme, highlighter).style(document);
}

// Run texts are joined in order with no separator.
std::string plainText(const std::vector<StyledRun>& runs) {
  std::string text;
  for (const StyledRun& run : runs) text += run.text;
  return text;
}

}  // namespace tz
