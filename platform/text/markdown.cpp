/*
 * Parses Markdown with cmark-gfm and converts its node tree into MarkdownDocument blocks and
 * inline runs. parseWithCmark feeds the text, a piece at a time, to a parser with the GitHub
 * extensions attached. Builder then walks the finished tree once with cmark's iterator, turning
 * enter and exit events into blocks. Builder keeps a stack of open container blocks, a pointer to
 * the inline list being filled, and counters for the open styles, so each text node becomes a run
 * carrying the styles around it. Both stages check the cancellation token as they go and throw
 * once it is cancelled.
 */
#include "text/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "dispatch/task.h"

namespace tz {
namespace {

// Each name is looked up in cmark's registry; a name that is not found is skipped rather than
// failing the parse.
constexpr const char* kExtensions[] = {"table", "strikethrough", "autolink", "tagfilter",
                                       "tasklist"};

// These deleters free the cmark objects on every path, including when the token throws partway
// through.
struct ParserDeleter {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// Text is fed to the parser in whole lines of about this many bytes, so a
// cancelled parse stops within a piece.
constexpr std::size_t kPieceBytes = 256 * 1024;
// The tree is walked this many events between looks at the token.
constexpr std::size_t kEventsBetweenChecks = 4096;

std::unique_ptr<cmark_node, NodeDeleter> parseWithCmark(std::string_view text,
                                                        const CancellationToken& token) {
  // Registration of the core extensions runs once per process, even when several threads parse at
  // once; the lookups below depend on it.
  static std::once_flag registered;
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_VALIDATE_UTF8));
  for (const char* name : kExtensions) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
      cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
  }
  while (!text.empty()) {
    token.throwIfCancelled();
    // A piece ends just after the first newline at or past kPieceBytes, so no line is split
    // between feeds. When no such newline exists, the whole rest goes in one feed. For 600 KB with
    // newlines only at 300 KB and 580 KB, the first feed ends past the 300 KB newline, the second
    // ends at offset 280 KB of what remains, and the last 20 KB goes alone.
    std::size_t piece = text.size();
    if (piece > kPieceBytes) {
      const std::size_t lineEnd = text.find('\n', kPieceBytes);
      if (lineEnd != std::string_view::npos) piece = lineEnd + 1;
    }
    cmark_parser_feed(parser.get(), text.data(), piece);
    text.remove_prefix(piece);
  }
  // Checked once more after the last feed, so a cancellation during it is seen before the tree is
  // finished.
  token.throwIfCancelled();
  // The root node returned by finish is owned by the unique_ptr; the parser itself is freed on
  // return.
  return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser.get()));
}

// A null type string becomes an empty view, which matches none of the extension names compared
// below.
std::string_view typeName(cmark_node* node) {
  const char* name = cmark_node_get_type_string(node);
  return name ? std::string_view(name) : std::string_view();
}

std::string literalOf(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal ? std::string(literal) : std::string();
}

// cmark-gfm stores each column's alignment as a character code; any code other than these three
// maps to none.
TableAlignment alignmentFrom(std::uint8_t code) {
  switch (code) {
    case 'l':
      return TableAlignment::left;
    case 'c':
      return TableAlignment::center;
    case 'r':
      return TableAlignment::right;
    default:
      return TableAlignment::none;
  }
}

// Turns cmark's tree into blocks with one iterative walk. Containers past
// the nesting limit are not opened: their content joins the deepest open one.
class Builder {
 public:
  // The token is held by reference, so it must outlive build().
  Builder(MarkdownOptions options, const CancellationToken& token)
      : options_(options), token_(token) {}

  // Every node yields an enter event, and nodes that contain others also yield a later exit event.
  // The token is checked on every 4096th event: the 4096th, the 8192nd and so on.
  MarkdownDocument build(cmark_node* root) {
    std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(root));
    cmark_event_type event;
    std::size_t events = 0;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
      if (++events % kEventsBetweenChecks == 0) token_.throwIfCancelled();
      cmark_node* node = cmark_iter_get_node(iter.get());
      if (event == CMARK_EVENT_ENTER) {
        enter(node);
      } else if (event == CMARK_EVENT_EXIT) {
        exit(node);
      }
    }
    return std::move(document_);
  }

 private:
  // New blocks go into the innermost open container, or into the top level when none is open.
  std::vector<Block>& siblings() {
    return open_.empty() ? document_.blocks : open_.back()->children;
  }

  // Blocks are appended only to the innermost list, so the pointers in open_ to outer blocks stay
  // valid while inner ones grow.
  Block& addBlock(BlockKind kind) {
    std::vector<Block>& list = siblings();
    list.push_back(Block{});
    list.back().kind = kind;
    return list.back();
  }

  void openContainer(Block& block) { open_.push_back(&block); }

  // At the limit the node is only counted in skipped_, and its children join the current innermost
  // block. Skipped nodes are the innermost, so their exits come first and exitContainer consumes
  // the count before popping open_. With the limit of 32, a 34-deep quote keeps 32 blocks and
  // skipped_ reaches 2.
  void enterContainer(cmark_node* node, BlockKind kind) {
    if (static_cast<int>(open_.size()) >= kMarkdownMaxNesting) {
      ++skipped_;
      return;
    }
    Block& block = addBlock(kind);
    if (kind == BlockKind::list) {
      block.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
      // An unordered list starts at 1, whatever cmark reports.
      block.start = block.ordered ? cmark_node_get_list_start(node) : 1;
      block.tight = cmark_node_get_list_tight(node) != 0;
    } else if (kind == BlockKind::listItem && typeName(node) == "tasklist") {
      block.taskChecked = cmark_gfm_extensions_get_tasklist_item_checked(node);
    }
    openContainer(block);
  }

  void exitContainer() {
    if (skipped_ > 0) {
      --skipped_;
    } else if (!open_.empty()) {
      open_.pop_back();
    }
  }

  // Core blocks are tried first, then core inlines; only nodes that neither switch knows are
  // matched by extension name.
  void enter(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    if (enterBlock(node, type) || enterInline(node, type)) return;
    enterExtension(node, typeName(node));
  }

  // Whether the node is one of the core blocks (now entered).
  bool enterBlock(cmark_node* node, cmark_node_type type) {
    switch (type) {
      // The root opens nothing, so top-level blocks go straight into document_.blocks.
      case CMARK_NODE_DOCUMENT:
        return true;
      case CMARK_NODE_BLOCK_QUOTE:
        enterContainer(node, BlockKind::blockQuote);
        return true;
      case CMARK_NODE_LIST:
        enterContainer(node, BlockKind::list);
        return true;
      case CMARK_NODE_ITEM:
        enterContainer(node, BlockKind::listItem);
        return true;
      case CMARK_NODE_PARAGRAPH:
        // Text goes to this block's inlines until the paragraph's exit clears inlines_.
        inlines_ = &addBlock(BlockKind::paragraph).inlines;
        return true;
      case CMARK_NODE_HEADING: {
        Block& block = addBlock(BlockKind::heading);
        block.headingLevel = cmark_node_get_heading_level(node);
        inlines_ = &block.inlines;
        return true;
      }
      case CMARK_NODE_CODE_BLOCK:
        enterCodeBlock(node);
        return true;
      case CMARK_NODE_HTML_BLOCK:
        addBlock(BlockKind::htmlBlock).literal = literalOf(node);
        return true;
      case CMARK_NODE_THEMATIC_BREAK:
        addBlock(BlockKind::thematicBreak);
        return true;
      default:
        return false;
    }
  }

  // Only the fenced flag is kept; the fence length, offset and character that cmark fills in are
  // discarded. A missing info string becomes empty.
  void enterCodeBlock(cmark_node* node) {
    Block& block = addBlock(BlockKind::codeBlock);
    int length = 0, offset = 0;
    char character = 0;
    block.fenced = cmark_node_get_fenced(node, &length, &offset, &character) != 0;
    const char* info = cmark_node_get_fence_info(node);
    block.info = info ? info : "";
    block.literal = literalOf(node);
  }

  // Whether the node is one of the core inlines (now entered).
  bool enterInline(cmark_node* node, cmark_node_type type) {
    switch (type) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_HTML_INLINE:
        addText(literalOf(node));
        return true;
      case CMARK_NODE_CODE:
        // The counter is raised only around this one addText: an inline code node is a leaf, so no
        // exit event comes to lower it.
        ++code_;
        addText(literalOf(node));
        --code_;
        return true;
      case CMARK_NODE_SOFTBREAK:
        // A soft break becomes a space unless line breaks are kept, in which case it is handled
        // like a hard break.
        if (!options_.keepsLineBreaks) {
          addText(" ");
          return true;
        }
        [[fallthrough]];
      case CMARK_NODE_LINEBREAK:
        addText("\n");
        // addText never merges a "\n" into an earlier run, so back() is the new break run; the
        // flag then stops the next text from merging into it.
        if (inlines_) inlines_->back().lineBreak = true;
        return true;
      case CMARK_NODE_EMPH:
        ++emphasis_;
        return true;
      case CMARK_NODE_STRONG:
        ++strong_;
        return true;
      // Links can nest, for example through an image; runs take the innermost URL, and each link
      // exit pops one.
      case CMARK_NODE_LINK: {
        const char* url = cmark_node_get_url(node);
        links_.push_back(url ? url : "");
        return true;
      }
      case CMARK_NODE_IMAGE:
        // An image's alt text arrives as text children, which get the image flag while this
        // counter is raised.
        ++image_;
        return true;
      default:
        return false;
    }
  }

  // The nodes of the extensions: tables and strikethrough.
  void enterExtension(cmark_node* node, std::string_view name) {
    // Rows before any table, and cells before any row, are dropped.
    if (name == "table") {
      Block& block = addBlock(BlockKind::table);
      // With a null alignment array every column is none; otherwise exactly `columns` entries are
      // read.
      const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
      const std::uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
      for (std::uint16_t i = 0; i < columns; ++i) {
        block.alignments.push_back(alignments ? alignmentFrom(alignments[i])
                                              : TableAlignment::none);
      }
      table_ = &block;
    } else if ((name == "table_row" || name == "table_header") && table_) {
      // Each row records whether cmark marks it as the header row.
      table_->rows.push_back(TableRow{cmark_gfm_extensions_get_table_row_is_header(node) != 0, {}});
    } else if (name == "table_cell" && table_ && !table_->rows.empty()) {
      table_->rows.back().cells.emplace_back();
      // Cell text goes into this new cell until the cell's exit clears inlines_.
      inlines_ = &table_->rows.back().cells.back();
    } else if (name == "strikethrough") {
      ++strikethrough_;
    }
  }

  // Leaf nodes have no exit event, so only containers and style nodes are undone here. The type
  // name is fetched first for the extension checks after the switch.
  void exit(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    const std::string_view name = typeName(node);
    switch (type) {
      case CMARK_NODE_BLOCK_QUOTE:
      case CMARK_NODE_LIST:
      case CMARK_NODE_ITEM:
        return exitContainer();
      case CMARK_NODE_PARAGRAPH:
      case CMARK_NODE_HEADING:
        inlines_ = nullptr;
        return;
      case CMARK_NODE_EMPH:
        --emphasis_;
        return;
      case CMARK_NODE_STRONG:
        --strong_;
        return;
      case CMARK_NODE_LINK:
        links_.pop_back();
        return;
      case CMARK_NODE_IMAGE:
        --image_;
        return;
      default:
        break;
    }
    if (name == "table") {
      table_ = nullptr;
    } else if (name == "table_cell") {
      inlines_ = nullptr;
    } else if (name == "strikethrough") {
      --strikethrough_;
    }
  }

  // Text outside a paragraph, heading or table cell is dropped, since inlines_ is null there. Text
  // with the same styles and link merges into the previous run, unless that run is a line break or
  // the new text is one. For "a", "b" and then "\n" in one paragraph, the runs are "ab" and "\n".
  void addText(std::string text) {
    if (!inlines_) return;
    InlineRun run;
    run.emphasis = emphasis_ > 0;
    run.strong = strong_ > 0;
    run.strikethrough = strikethrough_ > 0;
    run.code = code_ > 0;
    run.image = image_ > 0;
    if (!links_.empty()) run.link = links_.back();
    if (!inlines_->empty() && text != "\n") {
      // Compared without its text, which is not copied: a paragraph of many
      // lines grows one run.
      InlineRun& last = inlines_->back();
      std::string lastText = std::move(last.text);
      last.text.clear();
      const bool same = last == run && !last.lineBreak;
      last.text = std::move(lastText);
      if (same) {
        last.text += text;
        return;
      }
    }
    run.text = std::move(text);
    inlines_->push_back(std::move(run));
  }

  MarkdownDocument document_;
  // Open container blocks, innermost last.
  std::vector<Block*> open_;
  // Containers entered past kMarkdownMaxNesting and not yet exited.
  int skipped_ = 0;
  // Where text currently goes: the runs of a paragraph, heading or table cell; null anywhere else.
  std::vector<InlineRun>* inlines_ = nullptr;
  MarkdownOptions options_;
  const CancellationToken& token_;
  Block* table_ = nullptr;
  // Depth counters rather than flags, so a style opened inside the same style stays on until the
  // outer one exits.
  int emphasis_ = 0;
  int strong_ = 0;
  int strikethrough_ = 0;
  int code_ = 0;
  int image_ = 0;
  // URLs of the open links, innermost last; an empty URL gives runs with no link, the same as text
  // outside any link.
  std::vector<std::string> links_;
};

}  // namespace

MarkdownDocument parseMarkdown(std::string_view text, MarkdownOptions options) {
  return parseMarkdown(text, options, CancellationToken());
}

MarkdownDocument parseMarkdown(std::string_view text, MarkdownOptions options,
                               const CancellationToken& token) {
  auto root = parseWithCmark(text, token);
  // A null root from cmark gives an empty document.
  if (!root) return {};
  return Builder(options, token).build(root.get());
}

// Run texts are joined in order with no separator, so break runs contribute their "\n".
std::string plainText(const std::vector<InlineRun>& runs) {
  std::string text;
  for (const InlineRun& run : runs) text += run.text;
  return text;
}

}  // namespace tz
