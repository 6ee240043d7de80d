#include "chat/messages/markdown_text_view.h"

#include <algorithm>
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

#include "chat/messages/markdown_metrics.h"
#include "chat/messages/markdown_sections.h"
#include "chat/messages/message_links.h"
#include "graphics/canvas.h"
#include "graphics/text_direction.h"
#include "graphics/text_layout.h"
#include "swiftui/drawing.h"

namespace tz {
namespace {

using namespace markdown_metrics;

constexpr std::size_t kDocumentCacheCapacity = 256;
constexpr double kMarkerGap = 6;
constexpr double kQuoteBarWidth = 3;
constexpr double kCodeCornerRadius = 6;
constexpr double kCellPaddingX = 8;
constexpr double kMaxColumnWidth = 240;
// Longer code is coloured up to a line end past this many bytes; the rest
// takes the code block's colour (laying out many colour runs costs more
// than the colours are worth).
constexpr std::size_t kMaxHighlightedCode = 32 * 1024;
// Texts estimated taller than this are laid out lazily, in sections of about
// kSectionHeight points, estimated at the usual width of a message's text.
constexpr double kLazyHeight = 2400;
constexpr double kSectionHeight = 300;
constexpr double kNominalWidth = 320;

ui::View selectableText(AttributedString text) {
  return ui::Text(std::move(text)).textSelection(true).onOpenURL([](const std::string& link) {
    openMessageLink(link);
  });
}

// A paragraph that reads from right to left takes the whole width and
// keeps its lines at the right edge.
ui::View paragraphView(AttributedString text) {
  const bool rightToLeft = startsRightToLeft(text.string());
  ui::View paragraph = selectableText(std::move(text));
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

struct TableMetrics {
  std::vector<double> columnWidths;  // cell widths, padding included
  std::vector<double> rowHeights;
};

TableMetrics measureTable(const std::vector<std::vector<AttributedString>>& cells) {
  TableMetrics metrics;
  for (const auto& row : cells) {
    if (metrics.columnWidths.size() < row.size()) metrics.columnWidths.resize(row.size(), 0);
    for (std::size_t column = 0; column < row.size(); ++column) {
      const double natural = TextLayout::make(row[column])->size().width;
      metrics.columnWidths[column] =
          std::max(metrics.columnWidths[column], std::min(natural, kMaxColumnWidth));
    }
  }
  for (double& width : metrics.columnWidths) width = std::ceil(width) + 2 * kCellPaddingX;
  for (const auto& row : cells) {
    double height = 0;
    for (std::size_t column = 0; column < row.size(); ++column) {
      TextLayoutOptions options;
      options.width = metrics.columnWidths[column] - 2 * kCellPaddingX;
      height = std::max(height, TextLayout::make(row[column], options)->size().height);
    }
    metrics.rowHeights.push_back(std::ceil(height) + 2 * kCellPaddingY);
  }
  return metrics;
}

ui::Alignment cellAlignment(TableAlignment alignment) {
  switch (alignment) {
    case TableAlignment::center:
      return ui::Alignment::center();
    case TableAlignment::right:
      return ui::Alignment::trailing();
    case TableAlignment::none:
    case TableAlignment::left:
      break;
  }
  return ui::Alignment::leading();
}

ui::View tableView(const StyledBlock& block, const MarkdownTheme& theme, ui::ColorScheme scheme) {
  std::vector<std::vector<AttributedString>> cells;
  for (const StyledTableRow& row : block.rows) {
    auto& texts = cells.emplace_back();
    for (const StyledTableCell& cell : row.cells)
      texts.push_back(attributedText(cell.runs, scheme));
  }
  const TableMetrics metrics = measureTable(cells);
  const Color border = theme.separatorColor.resolved(
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
  const Color stripe = border.withAlphaComponent(border.alpha() * 0.35);
  std::vector<ui::View> rows;
  double width = 0;
  for (double w : metrics.columnWidths) width += w;
  double height = 0;
  for (std::size_t r = 0; r < block.rows.size(); ++r) {
    std::vector<ui::View> row;
    for (std::size_t column = 0; column < metrics.columnWidths.size(); ++column) {
      const bool present = column < cells[r].size();
      const ui::Alignment alignment =
          present ? cellAlignment(block.rows[r].cells[column].alignment) : ui::Alignment::leading();
      ui::View cell = present ? selectableText(cells[r][column]) : ui::EmptyView();
      row.push_back(
          cell.padding(EdgeInsets{kCellPaddingY, kCellPaddingX, kCellPaddingY, kCellPaddingX})
              .frame(metrics.columnWidths[column], metrics.rowHeights[r], alignment)
              .overlay(ui::Rectangle().stroke(border, 0.5)));
    }
    ui::View line = ui::HStack(ui::VerticalAlignment::top, 0.0, std::move(row));
    if (r % 2 == 0 && !block.rows[r].header) line = line.background(ui::View(stripe));
    rows.push_back(line);
    height += metrics.rowHeights[r];
  }
  const ui::View table = ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(rows))
                             .overlay(ui::Rectangle().stroke(border, 1));
  // Wider tables scroll sideways inside the text's width.
  return ui::ScrollView(table, ui::Axis::horizontal, false)
      .frame(ui::FlexibleFrame{.maxWidth = width})
      .frame(std::nullopt, height, ui::Alignment::leading());
}

ui::View codeBlockView(const StyledBlock& block, ui::ColorScheme scheme) {
  const Color background =
      block.background.value_or(Color::clear())
          .resolved(scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark
                                                    : UserInterfaceStyle::light);
  // Code keeps its lines: a block wider than the text scrolls sideways.
  return ui::ScrollView(selectableText(attributedText(block.runs, scheme)).padding(kCodePadding),
                        ui::Axis::horizontal, false)
      .fixedSize(false, true)
      .frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
      .background(ui::RoundedRectangle(kCodeCornerRadius).fill(background));
}

ui::View blockContent(const StyledBlock& block, const MarkdownTheme& theme,
                      ui::ColorScheme scheme) {
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  switch (block.kind) {
    case StyledBlockKind::text:
      return paragraphView(attributedText(block.runs, scheme));
    case StyledBlockKind::codeBlock:
      return codeBlockView(block, scheme);
    case StyledBlockKind::table:
      return tableView(block, theme, scheme);
    case StyledBlockKind::thematicBreak:
      return ui::View(theme.separatorColor.resolved(style))
          .frame(ui::FlexibleFrame{.minWidth = 40,
                                   .maxWidth = ui::infinity,
                                   .minHeight = kRuleHeight,
                                   .maxHeight = kRuleHeight});
  }
  return ui::EmptyView();
}

// A block at its indent, with its list marker hanging before the indent.
ui::View indentedBlock(const StyledBlock& block, const MarkdownTheme& theme,
                       ui::ColorScheme scheme) {
  ui::View content = blockContent(block, theme, scheme);
  const double indent = std::min(block.indent, kMaxIndentEms * theme.bodyFontSize);
  if (block.marker.empty()) return content.padding(ui::Edges(ui::Edge::leading), indent);
  const double column = theme.listIndent * theme.bodyFontSize;
  const ui::View marker = ui::Text(block.marker)
                              .font(Font::systemFont(theme.bodyFontSize))
                              .foregroundColor(theme.secondaryTextColor)
                              .frame(column - kMarkerGap, std::nullopt, ui::Alignment::trailing())
                              .padding(ui::Edges(ui::Edge::trailing), kMarkerGap);
  return ui::HStack(ui::VerticalAlignment::top, 0.0, {marker, content})
      .padding(ui::Edges(ui::Edge::leading), std::max(0.0, indent - column));
}

// The styled blocks of a text and the views they become, made on demand.
class MarkdownBlockViews {
 public:
  MarkdownBlockViews(std::vector<StyledBlock> blocks, const MarkdownTheme& theme,
                     ui::ColorScheme scheme)
      : blocks_(std::move(blocks)), gaps_(blocks_.size(), 0), theme_(theme), scheme_(scheme) {
    for (std::size_t i = 1; i < blocks_.size(); ++i)
      gaps_[i] = std::max(blocks_[i - 1].spacingAfter, blocks_[i].spacingBefore);
    bars_ = theme.separatorColor.resolved(
        scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
  }

  const std::vector<StyledBlock>& blocks() const { return blocks_; }
  // The space above each block.
  const std::vector<double>& gaps() const { return gaps_; }

  // The blocks from `begin` up to `end` in a column.
  ui::View stack(std::size_t begin, std::size_t end) const {
    std::vector<ui::View> views;
    views.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) views.push_back(view(i));
    return ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(views));
  }

 private:
  ui::View view(std::size_t i) const {
    const StyledBlock& block = blocks_[i];
    const double gap = gaps_[i];
    ui::View view = indentedBlock(block, theme_, scheme_);
    // Quote bars run on through the gap above when the block before is quoted too.
    const bool barsSpanGap = i > 0 && blocks_[i - 1].quoteDepth > 0;
    if (barsSpanGap) view = view.padding(ui::Edges(ui::Edge::top), gap);
    if (block.quoteDepth > 0) {
      view = view.frame(ui::FlexibleFrame{.alignment = ui::Alignment::leading()})
                 .background(quoteBars(block.quoteDepth, theme_.quoteIndent * theme_.bodyFontSize,
                                       kMaxIndentEms * theme_.bodyFontSize, bars_));
    }
    if (!barsSpanGap && gap > 0) view = view.padding(ui::Edges(ui::Edge::top), gap);
    return view;
  }

  std::vector<StyledBlock> blocks_;
  std::vector<double> gaps_;
  MarkdownTheme theme_;
  ui::ColorScheme scheme_;
  Color bars_;
};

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
  auto blocks = std::make_shared<const MarkdownBlockViews>(
      styleMarkdown(*cachedMarkdownDocument(text, MarkdownOptions{keepsLineBreaks}), theme,
                    limited(highlighter)),
      theme, context.environment().colorScheme);
  const MarkdownSections sections =
      splitIntoSections(blocks->blocks(), blocks->gaps(), kNominalWidth, kSectionHeight, theme);
  if (sections.estimatedHeight < kLazyHeight) return blocks->stack(0, blocks->blocks().size());
  // A long text builds and lays out only the sections near the visible area.
  auto starts = std::make_shared<const std::vector<std::size_t>>(sections.starts);
  const int count = static_cast<int>(starts->size());
  return ui::LazyVStack(
      ui::HorizontalAlignment::leading, 0.0, {ui::ForEach(count, [blocks, starts](int section) {
        const auto index = static_cast<std::size_t>(section);
        const std::size_t end =
            index + 1 < starts->size() ? (*starts)[index + 1] : blocks->blocks().size();
        return blocks->stack((*starts)[index], end);
      })});
}

}  // namespace tz
