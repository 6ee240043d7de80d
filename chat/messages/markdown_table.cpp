#include "chat/messages/markdown_table.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "chat/messages/markdown_metrics.h"
#include "chat/messages/markdown_text_view.h"
#include "graphics/text_direction.h"
#include "graphics/text_layout.h"

namespace tz {
namespace {

using namespace markdown_metrics;

constexpr double kCellPaddingX = 8;
// Measuring looks at the cancellation token every this many rows.
constexpr std::size_t kRowsPerCheck = 32;

// A cell's text as measured: its colours do not change its size.
AttributedString measuredText(const StyledTableCell& cell) {
  return attributedText(cell.runs, ui::ColorScheme::light);
}

// Where a cell's text sits: as its column asks, else at the edge the table
// reads from.
ui::Alignment cellAlignment(TableAlignment alignment, bool rightToLeft) {
  switch (alignment) {
    case TableAlignment::center:
      return ui::Alignment::center();
    case TableAlignment::right:
      return ui::Alignment::trailing();
    case TableAlignment::left:
      return ui::Alignment::leading();
    case TableAlignment::none:
      break;
  }
  return rightToLeft ? ui::Alignment::trailing() : ui::Alignment::leading();
}

// Whether the first strong letter of the cells, in reading order, reads
// from right to left.
bool cellsReadRightToLeft(const StyledBlock& table) {
  std::string text;
  for (const StyledTableRow& row : table.rows) {
    for (const StyledTableCell& cell : row.cells) text += plainText(cell.runs) + "\n";
  }
  return startsRightToLeft(text);
}

// What every row of a table is drawn with.
struct RowLook {
  std::shared_ptr<const StyledBlock> table;
  std::shared_ptr<const TableMetrics> metrics;
  Color border;
  Color stripe;
  ui::ColorScheme scheme;

  ui::View row(std::size_t r) const {
    const StyledTableRow& row = table->rows[r];
    const double height = metrics->rowHeights[r];
    std::vector<ui::View> cells;
    for (std::size_t column = 0; column < metrics->columnWidths.size(); ++column) {
      const bool present = column < row.cells.size();
      const ui::Alignment alignment = cellAlignment(
          present ? row.cells[column].alignment : TableAlignment::none, metrics->rightToLeft);
      ui::View cell = present
                          ? selectableMarkdownText(attributedText(row.cells[column].runs, scheme))
                          : ui::EmptyView();
      cells.push_back(
          cell.padding(EdgeInsets{kCellPaddingY, kCellPaddingX, kCellPaddingY, kCellPaddingX})
              .frame(metrics->columnWidths[column], height, alignment)
              .overlay(ui::Rectangle().stroke(border, 0.5)));
    }
    // The first column stands at the edge the table reads from.
    if (metrics->rightToLeft) std::reverse(cells.begin(), cells.end());
    ui::View line = ui::HStack(ui::VerticalAlignment::top, 0.0, std::move(cells));
    if (r % 2 == 0 && !row.header) line = line.background(ui::View(stripe));
    return line;
  }
};

// A right-to-left table stands at the right edge of the text.
ui::View atReadingEdge(ui::View table, bool rightToLeft) {
  if (!rightToLeft) return table;
  return table.frame(
      ui::FlexibleFrame{.maxWidth = ui::infinity, .alignment = ui::Alignment::trailing()});
}

}  // namespace

double TableMetrics::width() const {
  return std::accumulate(columnWidths.begin(), columnWidths.end(), 0.0);
}

double TableMetrics::height() const {
  return std::accumulate(rowHeights.begin(), rowHeights.end(), 0.0);
}

TableMetrics measureTable(const StyledBlock& table, const CancellationToken& token) {
  TableMetrics metrics;
  // Each cell's size with its lines broken only where its text breaks them.
  std::vector<std::vector<Size>> natural(table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (r % kRowsPerCheck == 0) token.throwIfCancelled();
    const std::vector<StyledTableCell>& cells = table.rows[r].cells;
    if (metrics.columnWidths.size() < cells.size()) metrics.columnWidths.resize(cells.size(), 0);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      const Size size = TextLayout(measuredText(cells[column])).size();
      natural[r].push_back(size);
      metrics.columnWidths[column] = std::max(
          metrics.columnWidths[column], std::min(size.width, TableMetrics::kMaxCellTextWidth));
    }
  }
  for (double& width : metrics.columnWidths) width = std::ceil(width) + 2 * kCellPaddingX;
  // A cell that fits its column keeps its lines; a wider one wraps at it.
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (r % kRowsPerCheck == 0) token.throwIfCancelled();
    double height = 0;
    for (std::size_t column = 0; column < natural[r].size(); ++column) {
      TextLayoutOptions options;
      options.width = metrics.columnWidths[column] - 2 * kCellPaddingX;
      const Size& size = natural[r][column];
      const double cellHeight =
          size.width <= options.width
              ? size.height
              : TextLayout(measuredText(table.rows[r].cells[column]), options).size().height;
      height = std::max(height, cellHeight);
    }
    metrics.rowHeights.push_back(std::ceil(height) + 2 * kCellPaddingY);
  }
  metrics.rightToLeft = cellsReadRightToLeft(table);
  return metrics;
}

ui::View tableView(std::shared_ptr<const StyledBlock> table,
                   std::shared_ptr<const TableMetrics> metrics, const MarkdownTheme& theme,
                   ui::ColorScheme scheme) {
  const Color border = theme.separatorColor.resolved(
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
  const double width = metrics->width();
  const double height = metrics->height();
  const std::size_t count = table->rows.size();
  const bool rightToLeft = metrics->rightToLeft;
  const RowLook look{std::move(table), std::move(metrics), border,
                     border.withAlphaComponent(border.alpha() * 0.35), scheme};
  if (count <= kLazyTableRows) {
    std::vector<ui::View> rows;
    for (std::size_t r = 0; r < count; ++r) rows.push_back(look.row(r));
    const ui::View rowStack = ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(rows))
                                  .overlay(ui::Rectangle().stroke(border, 1));
    // Wider tables scroll sideways inside the text's width.
    return atReadingEdge(ui::ScrollView(rowStack, ui::Axis::horizontal, false)
                             .frame(ui::FlexibleFrame{.maxWidth = width})
                             .frame(std::nullopt, height, ui::Alignment::leading()),
                         rightToLeft);
  }
  // A long table's rows are built as they come near the visible area of the
  // list around; the list shows them as the table scrolls sideways.
  const ui::View rowStack =
      ui::LazyVStack(ui::HorizontalAlignment::leading, 0.0,
                     {ui::ForEach(static_cast<int>(count),
                                  [look](int r) { return look.row(static_cast<std::size_t>(r)); })})
          .frame(width, std::nullopt, ui::Alignment::topLeading())
          .overlay(ui::Rectangle().stroke(border, 1));
  return atReadingEdge(ui::ScrollView(rowStack, ui::Axis::horizontal, false)
                           .fixedSize(false, true)
                           .frame(ui::FlexibleFrame{.maxWidth = width}),
                       rightToLeft);
}

}  // namespace tz
