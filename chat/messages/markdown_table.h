#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "dispatch/task.h"
#include "swiftui/types.h"
#include "swiftui/view.h"
#include "text/markdown_style.h"
#include "text/markdown_theme.h"

namespace tz {

// The sizes a table is drawn at, padding included: each column as wide as
// its widest cell (of at most kMaxCellTextWidth points of text), each row as
// high as its tallest cell at its column's width. A table reads from right
// to left when its text does, cell by cell in reading order, as a
// paragraph's first strong letter decides.
struct TableMetrics {
  static constexpr double kMaxCellTextWidth = 240;

  std::vector<double> columnWidths;
  std::vector<double> rowHeights;
  bool rightToLeft = false;

  double width() const;
  double height() const;
};

// Lays each cell of a table out once, and a cell wider than its column once
// more at the column's width. The token is looked at between rows.
TableMetrics measureTable(const StyledBlock& table, const CancellationToken& token = {});

// Tables of more rows than this build only the rows near the visible area.
constexpr std::size_t kLazyTableRows = 40;

// A table at its measured sizes, scrolling sideways when wider than the
// text; its rows are striped and its cells ruled. A right-to-left table runs
// its columns from the right and stands at the right edge.
ui::View tableView(std::shared_ptr<const StyledBlock> table,
                   std::shared_ptr<const TableMetrics> metrics, const MarkdownTheme& theme,
                   ui::ColorScheme scheme);

}  // namespace tz
