#include "chat/messages/markdown_text_view.h"

#include <algorithm>
#include <cstddef>
#include <list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "chat/messages/markdown_metrics.h"
#include "chat/messages/markdown_preparation.h"
#include "chat/messages/markdown_sections.h"
#include "chat/messages/markdown_table.h"
#include "chat/messages/message_links.h"
#include "graphics/canvas.h"
#include "graphics/text_direction.h"
#include "graphics/text_layout.h"
#include "graphics/utf8.h"
#include "swiftui/drawing.h"

namespace tz {
namespace {

using namespace markdown_metrics;

constexpr std::size_t kDocumentCacheCapacity = 256;
constexpr double kMarkerGap = 6;
// Makes a list marker read from right to left.
constexpr const char* kRightToLeftMark = "\u200F";
constexpr double kQuoteBarWidth = 3;
constexpr double kCodeCornerRadius = 6;
// Longer code is coloured up to a line end past this many bytes; the rest
// takes the code block's colour (laying out many colour runs costs more
// than the colours are worth).
constexpr std::size_t kMaxHighlightedCode = 32 * 1024;
// Texts estimated taller than this are laid out lazily, in their sections.
constexpr double kLazyHeight = 2400;
// What a long text shows while it is prepared: its first few screens.
constexpr std::size_t kBeginningBytes = 8 * 1024;

// A paragraph that reads from right to left takes the whole width and
// keeps its lines at the right edge.
ui::View paragraphView(AttributedString text) {
  const bool rightToLeft = startsRightToLeft(text.string());
  ui::View paragraph = selectableMarkdownText(std::move(text));
  if (!rightToLeft) return paragraph;
  return paragraph.frame(
      ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::trailing()});
}

// The bars of `depth` block quotes at the leading edge, one step apart, up
// to `maxX`.
ui::View quoteBars(int depth, double step, double maxX, const Color& color) {
  return ui::CanvasView([depth, step, maxX, color](Canvas& canvas, const Size& size) {
    for (int i = 0; i < depth && i * step < maxX; ++i)
      canvas.fillRect(Rect(i * step, 0, kQuoteBarWidth, size.height), color);
  });
}

// The highlighter, colouring at most kMaxHighlightedCode bytes of a block.
CodeBlockHighlighter limited(CodeBlockHighlighter highlighter) {
  if (!highlighter) return highlighter;
  return [highlighter](const std::string& code, const std::string& info) {
    if (code.size() <= kMaxHighlightedCode) return highlighter(code, info);
    std::size_t cut = code.find('\n', kMaxHighlightedCode);
    if (cut == std::string::npos) cut = code.size();
    std::vector<CodeSpan> spans = highlighter(code.substr(0, cut), info);
    if (cut < code.size()) spans.push_back(CodeSpan{code.substr(cut), std::nullopt});
    return spans;
  };
}

ui::View codeBlockView(const StyledBlock& block, ui::ColorScheme scheme) {
  const Color background =
      block.background.value_or(Color::clear())
          .resolved(scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark
                                                    : UserInterfaceStyle::light);
  // Code keeps its lines: a block wider than the text scrolls sideways.
  return ui::ScrollView(
             selectableMarkdownText(attributedText(block.runs, scheme)).padding(kCodePadding),
             ui::Axis::horizontal, false)
      .fixedSize(false, true)
      .frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
      .background(ui::RoundedRectangle(kCodeCornerRadius).fill(background));
}

// Block `i` of a prepared text.
ui::View blockContent(const std::shared_ptr<const PreparedMarkdown>& prepared, std::size_t i,
                      const MarkdownTheme& theme, ui::ColorScheme scheme) {
  const StyledBlock& block = prepared->blocks[i];
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  switch (block.kind) {
    case StyledBlockKind::text:
      return paragraphView(attributedText(block.runs, scheme));
    case StyledBlockKind::codeBlock:
      return codeBlockView(block, scheme);
    case StyledBlockKind::table:
      return tableView(std::shared_ptr<const StyledBlock>(prepared, &block),
                       std::shared_ptr<const TableMetrics>(prepared, &prepared->tables[i]), theme,
                       scheme);
    case StyledBlockKind::thematicBreak:
      return ui::View(theme.separatorColor.resolved(style))
          .frame(ui::FlexibleFrame{.minWidth = 40,
                                   .maxWidth = ui::infinity,
                                   .minHeight = kRuleHeight,
                                   .maxHeight = kRuleHeight});
  }
  return ui::EmptyView();
}

// Whether block `i` reads from right to left: text by its first strong
// letter, a table by its cells'; code reads from left to right.
bool readsRightToLeft(const PreparedMarkdown& prepared, std::size_t i) {
  const StyledBlock& block = prepared.blocks[i];
  switch (block.kind) {
    case StyledBlockKind::text:
      return startsRightToLeft(plainText(block.runs));
    case StyledBlockKind::table:
      return i < prepared.tables.size() && prepared.tables[i].rightToLeft;
    case StyledBlockKind::codeBlock:
    case StyledBlockKind::thematicBreak:
      break;
  }
  return false;
}

// Block `i` at its indent, with its list marker hanging before the indent;
// both from the right edge for a block that reads from right to left, whose
// marker reads that way too ("1." shows as ".1").
ui::View indentedBlock(const std::shared_ptr<const PreparedMarkdown>& prepared, std::size_t i,
                       const MarkdownTheme& theme, ui::ColorScheme scheme) {
  const StyledBlock& block = prepared->blocks[i];
  ui::View content = blockContent(prepared, i, theme, scheme);
  const double indent = std::min(block.indent, kMaxIndentEms * theme.bodyFontSize);
  if (indent <= 0 && block.marker.empty()) return content;
  const bool rightToLeft = readsRightToLeft(*prepared, i);
  const ui::Edge start = rightToLeft ? ui::Edge::trailing : ui::Edge::leading;
  const ui::Edge end = rightToLeft ? ui::Edge::leading : ui::Edge::trailing;
  if (block.marker.empty()) return content.padding(ui::Edges(start), indent);
  const double column = theme.listIndent * theme.bodyFontSize;
  const ui::View marker =
      ui::Text(rightToLeft ? kRightToLeftMark + block.marker : block.marker)
          .font(Font::systemFont(theme.bodyFontSize))
          .foregroundColor(theme.secondaryTextColor)
          .frame(column - kMarkerGap, std::nullopt,
                 rightToLeft ? ui::Alignment::leading() : ui::Alignment::trailing())
          .padding(ui::Edges(end), kMarkerGap);
  std::vector<ui::View> row{marker, content};
  if (rightToLeft) std::reverse(row.begin(), row.end());
  return ui::HStack(ui::VerticalAlignment::top, 0.0, std::move(row))
      .padding(ui::Edges(start), std::max(0.0, indent - column));
}

// The prepared blocks of a text and the views they become, made on demand.
class MarkdownBlockViews {
 public:
  MarkdownBlockViews(std::shared_ptr<const PreparedMarkdown> prepared, const MarkdownTheme& theme,
                     ui::ColorScheme scheme)
      : prepared_(std::move(prepared)), theme_(theme), scheme_(scheme) {
    bars_ = theme.separatorColor.resolved(
        scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
  }

  std::size_t count() const { return prepared_->blocks.size(); }

  // The blocks from `begin` up to `end` in a column.
  ui::View stack(std::size_t begin, std::size_t end) const {
    std::vector<ui::View> views;
    views.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) views.push_back(view(i));
    return ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(views));
  }

 private:
  ui::View view(std::size_t i) const {
    const std::vector<StyledBlock>& blocks = prepared_->blocks;
    const StyledBlock& block = blocks[i];
    const double gap = prepared_->gaps[i];
    ui::View view = indentedBlock(prepared_, i, theme_, scheme_);
    // Quote bars run on through the gap above when the block before is quoted too.
    const bool barsSpanGap = i > 0 && blocks[i - 1].quoteDepth > 0;
    if (barsSpanGap) view = view.padding(ui::Edges(ui::Edge::top), gap);
    if (block.quoteDepth > 0) {
      view = view.frame(ui::FlexibleFrame{.alignment = ui::Alignment::leading()})
                 .background(quoteBars(block.quoteDepth, theme_.quoteIndent * theme_.bodyFontSize,
                                       kMaxIndentEms * theme_.bodyFontSize, bars_));
    }
    if (!barsSpanGap && gap > 0) view = view.padding(ui::Edges(ui::Edge::top), gap);
    return view;
  }

  std::shared_ptr<const PreparedMarkdown> prepared_;
  MarkdownTheme theme_;
  ui::ColorScheme scheme_;
  Color bars_;
};

// The blocks of a prepared text: all of them, or for a long text only the
// sections near the visible area, in a lazy stack.
ui::View preparedView(std::shared_ptr<const PreparedMarkdown> prepared, const MarkdownTheme& theme,
                      ui::ColorScheme scheme) {
  const MarkdownSections& sections = prepared->sections;
  const bool lazy = sections.estimatedHeight >= kLazyHeight;
  auto starts = std::shared_ptr<const std::vector<std::size_t>>(prepared, &sections.starts);
  auto blocks = std::make_shared<const MarkdownBlockViews>(std::move(prepared), theme, scheme);
  if (!lazy) return blocks->stack(0, blocks->count());
  const int count = static_cast<int>(starts->size());
  return ui::LazyVStack(
      ui::HorizontalAlignment::leading, 0.0, {ui::ForEach(count, [blocks, starts](int section) {
        const auto index = static_cast<std::size_t>(section);
        const std::size_t end = index + 1 < starts->size() ? (*starts)[index + 1] : blocks->count();
        return blocks->stack((*starts)[index], end);
      })});
}

// The beginning of a long text, up to a blank line (or a line end) within
// kBeginningBytes: what a text being prepared shows meanwhile.
std::string_view beginningOf(std::string_view text) {
  if (text.size() <= kBeginningBytes) return text;
  const std::string_view head = text.substr(0, kBeginningBytes);
  std::size_t cut = head.rfind("\n\n");
  if (cut == std::string_view::npos || cut == 0) cut = head.rfind('\n');
  if (cut == std::string_view::npos || cut == 0) cut = utf8::snapBack(text, kBeginningBytes);
  return text.substr(0, cut);
}

}  // namespace

std::shared_ptr<const MarkdownDocument> cachedMarkdownDocument(const std::string& text,
                                                               MarkdownOptions options) {
  using Entry = std::pair<std::string, std::shared_ptr<const MarkdownDocument>>;
  static std::list<Entry> recent;
  static std::unordered_map<std::string, std::list<Entry>::iterator> index;
  // The options go in front of the text, so each pair has its own entry.
  const std::string key = (options.keepsLineBreaks ? "1" : "0") + text;
  if (auto found = index.find(key); found != index.end()) {
    recent.splice(recent.begin(), recent, found->second);
    return found->second->second;
  }
  auto document = std::make_shared<const MarkdownDocument>(parseMarkdown(text, options));
  recent.emplace_front(key, document);
  index[key] = recent.begin();
  if (recent.size() > kDocumentCacheCapacity) {
    index.erase(recent.back().first);
    recent.pop_back();
  }
  return document;
}

ui::View selectableMarkdownText(AttributedString text) {
  return ui::Text(std::move(text)).textSelection(true).onOpenURL([](const std::string& link) {
    openMessageLink(link);
  });
}

AttributedString attributedText(const std::vector<StyledRun>& runs, ui::ColorScheme scheme) {
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  AttributedString text;
  for (const StyledRun& run : runs) {
    TextAttributes attributes;
    attributes.font = run.font;
    attributes.foregroundColor = run.foreground.resolved(style);
    if (run.background) attributes.backgroundColor = run.background->resolved(style);
    if (!run.link.empty()) attributes.link = run.link;
    attributes.strikethrough = run.strikethrough;
    text.append(AttributedString(run.text, attributes));
  }
  return text;
}

ui::View MarkdownTextView::body(ui::Context& context) const {
  const ui::ColorScheme scheme = context.environment().colorScheme;
  const MarkdownOptions options{keepsLineBreaks};
  if (text.size() < kBackgroundMarkdownBytes) {
    return preparedView(std::make_shared<const PreparedMarkdown>(prepareMarkdown(
                            *cachedMarkdownDocument(text, options), theme, limited(highlighter))),
                        theme, scheme);
  }
  // A long text is parsed and styled on a worker; meanwhile the view shows
  // what it showed before, or the text's beginning.
  auto preparer = context.stateObject([] { return std::make_shared<MarkdownPreparer>(); });
  auto revision = context.state(0);
  auto prepared =
      preparer->prepared(MarkdownRequest{text, keepsLineBreaks, theme, scheme},
                         limited(highlighter), [revision] { revision.set(revision.get() + 1); });
  if (prepared) return preparedView(std::move(prepared), theme, scheme);
  const std::string_view beginning = beginningOf(text);
  return preparedView(std::make_shared<const PreparedMarkdown>(prepareMarkdown(
                          parseMarkdown(beginning, options), theme, limited(highlighter))),
                      theme, scheme);
}

}  // namespace tz
