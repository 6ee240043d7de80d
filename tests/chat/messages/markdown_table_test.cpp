// Tables: measured once, each cell at its column's width; a long table
// builds only the rows near the screen yet draws as a short one does.
#include "chat/messages/markdown_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/messages/markdown_preparation.h"
#include "chat/messages/markdown_text_view.h"
#include "graphics/text_layout.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "text/markdown.h"
#include "uikit/system_colors.h"

namespace tz::testing {
namespace {

// Rows of code cells, every row as wide as the others, then prose enough
// for the text to be laid out lazily, in sections (at the row's width).
std::string codeTable(int rows) {
  std::string text = "| Key | Value | Note |\n|---|:-:|--:|\n";
  char row[96];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(row, sizeof row, "| `k%04d` | `v%04d` | `note %04d` |\n", i, i * 7 % 10000,
                  i * 13 % 10000);
    text += row;
  }
  for (int i = 0; i < 100; ++i) text += "\nParagraph " + std::to_string(i) + " after the table.\n";
  return text;
}

// A chat of one answer in a scroll view, as the chat screen shows it.
struct OneAnswerChat {
  std::string text;
  ui::View body(ui::Context&) const {
    return ui::ZStack(
        {ui::View(systemBackgroundColor()).ignoresSafeArea(),
         ui::ScrollView(ui::LazyVStack(
             ui::HorizontalAlignment::leading, 10.0,
             {ui::View(MessageView{
                 makeMessage(Message::Role::model, text), Chat::Source::chat(), false, {}})}))});
  }
};

std::map<std::string, const ui::Node*> shownCells(const ui::ViewGraph& graph) {
  std::map<std::string, const ui::Node*> cells;
  for (const ui::Node* node : ui::findAllNodes(graph, [](const ui::Node& node) {
         return ui::textOf(node).rfind("k", 0) == 0 && ui::textOf(node).size() == 5;
       }))
    cells[ui::textOf(*node)] = node;
  return cells;
}

bool samePixels(const Image& a, const Image& b) {
  return a.bitmap()->width == b.bitmap()->width && a.bitmap()->height == b.bitmap()->height &&
         a.bitmap()->bytes == b.bitmap()->bytes;
}

class MarkdownTableTest : public RenderTest {};

// Narrow cells keep their line; a cell wider than the widest a column takes
// wraps at it and makes its row taller. Each size is what laying the cell
// out at its column's width gives.
TEST_F(MarkdownTableTest, EachCellIsMeasuredAsLaidOutAtItsColumnsWidth) {
  const std::string text =
      "| a | b |\n|---|---|\n| one | short |\n"
      "| two | a cell far wider than a column may be, which wraps onto lines of its own |\n"
      "| **three** | `code` |\n";
  const PreparedMarkdown prepared =
      prepareMarkdown(parseMarkdown(text), MarkdownTheme::gitHub(), {});
  ASSERT_EQ(prepared.blocks.size(), 1u);
  const StyledBlock& table = prepared.blocks.front();
  const TableMetrics& metrics = prepared.tables.front();
  ASSERT_EQ(metrics.columnWidths.size(), 2u);
  ASSERT_EQ(metrics.rowHeights.size(), table.rows.size());
  constexpr double kPaddingX = 8;
  constexpr double kPaddingY = 5;
  EXPECT_EQ(metrics.columnWidths[1], TableMetrics::kMaxCellTextWidth + 2 * kPaddingX);
  for (std::size_t column = 0; column < 2; ++column) {
    double widest = 0;
    for (const StyledTableRow& row : table.rows)
      widest = std::max(
          widest,
          TextLayout(attributedText(row.cells[column].runs, ui::ColorScheme::light)).size().width);
    EXPECT_EQ(metrics.columnWidths[column],
              std::ceil(std::min(widest, TableMetrics::kMaxCellTextWidth)) + 2 * kPaddingX);
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    double tallest = 0;
    for (std::size_t column = 0; column < 2; ++column) {
      TextLayoutOptions options;
      options.width = metrics.columnWidths[column] - 2 * kPaddingX;
      tallest = std::max(tallest, TextLayout(attributedText(table.rows[r].cells[column].runs,
                                                            ui::ColorScheme::light),
                                             options)
                                      .size()
                                      .height);
    }
    EXPECT_EQ(metrics.rowHeights[r], std::ceil(tallest) + 2 * kPaddingY) << r;
  }
  EXPECT_GT(metrics.rowHeights[2], 2 * metrics.rowHeights[1]) << "the wide cell wraps";
}

// A table of 400 rows builds the rows near the screen only, yet its first
// screen is the first screen of a table of 40 rows (built whole) with the
// same start; a scroll step builds the rows that come near and keeps the
// others.
TEST_F(MarkdownTableTest, ALongTableBuildsOnlyTheRowsNearTheScreenAndDrawsAsAShortOne) {
  const auto chat = [](const std::string& text) {
    auto graph = std::make_unique<ui::ViewGraph>(OneAnswerChat{text}, Size{390, 844},
                                                 EdgeInsets{47, 0, 34, 0});
    settle();
    return graph;
  };
  const auto shortTable = chat(codeTable(kLazyTableRows));
  const auto longTable = chat(codeTable(400));
  EXPECT_EQ(shownCells(*shortTable).size(), kLazyTableRows);
  EXPECT_LT(shownCells(*longTable).size(), 60u);
  EXPECT_TRUE(samePixels(renderGraphToImage(*shortTable, 2), renderGraphToImage(*longTable, 2)));

  const std::vector<ui::NodePtr> alive = longTable->layers();
  const auto before = shownCells(*longTable);
  longTable->scrollWheel({195, 400}, 0, 300);
  settle();
  const auto after = shownCells(*longTable);
  std::size_t kept = 0;
  std::size_t built = 0;
  for (const auto& [text, node] : after) {
    const auto found = before.find(text);
    kept += found != before.end() && found->second == node;
    built += found == before.end();
  }
  EXPECT_GT(built, 0u);
  EXPECT_EQ(kept + built, after.size()) << "the rows still near keep their nodes";
  EXPECT_LT(after.size(), 60u);
  const ui::Node& lastBuilt = *after.rbegin()->second;
  EXPECT_LT(lastBuilt.frame.minY(), 844 * 2) << "built near the screen";
}

}  // namespace
}  // namespace tz::testing
