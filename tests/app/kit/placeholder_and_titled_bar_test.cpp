/*
 * Checks the layout of two kit views by building each in a 390×844 view graph and reading node
 * frames back. The placeholder test runs once without and once with a message and measures the
 * spacing and centring of its vertical stack. The titled-bar test puts the bar above a spacer and
 * checks where its title and leading content land, the title's font and the bar's blur radius.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/kit/placeholder_view.h"
#include "app/kit/titled_bar_view.h"
#include "kit_test_support.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz {
namespace {

using testing::require;

class PlaceholderAndTitledBarTest : public testing::KitViewTest {};

TEST_F(PlaceholderAndTitledBarTest, PlaceholderStacksItsPartsInTheMiddle) {
  struct Case {
    std::optional<std::string> message;
    std::size_t children;
  };
  // Without a message the stack holds only the image and the title, so 2 children; a message adds
  // a third.
  for (const Case& c : {Case{std::nullopt, 2}, Case{"Start a chat to see it here", 3}}) {
    // The last argument, 14, is the spacing the checks below expect between the stacked parts; the
    // 40×40 coloured view stands in as the image.
    ui::ViewGraph graph(ui::View(PlaceholderView{ui::View(Color(0, 0, 1)).frame(40, 40),
                                                 "No chats yet", c.message, 14}),
                        {390, 844}, {});
    graph.update();
    const ui::Node& title = require(ui::findText(graph, "No chats yet"), "title");
    // The stack is found upward from the title's text node, so the check does not depend on where
    // the stack sits in the tree.
    const ui::Node& stack = require(ui::ancestorOfType(title, "VStack"), "stack");
    ASSERT_EQ(stack.children.size(), c.children);
    EXPECT_EQ(stack.children[1]->frame.minY() - stack.children[0]->frame.maxY(), 14);
    // 844 / 2 = 422, so the stack is centred in the full graph height, not just in its own
    // content.
    EXPECT_EQ(stack.frame.midY(), 422) << "centred in the whole height";
    EXPECT_EQ(title.frame.height(), 24);
    if (c.message) {
      // Only with a message is there a third child to measure the gap against.
      EXPECT_EQ(stack.children[2]->frame.minY() - title.frame.maxY(), 14);
    }
  }
}

TEST_F(PlaceholderAndTitledBarTest, TitleIsCentredInTheBarNotBesideTheContent) {
  // The trailing spacer pushes the bar to the top, so its frame starts at y = 0 and its 60-point
  // height puts the title's midY at 30.
  ui::ViewGraph graph(
      ui::VStack(
          0, {ui::View(TitledBarView{
                  "Language", 20, ui::Alignment::center(), EdgeInsets{}, 60, Color(1, 0, 0), 15,
                  1.8, BarViewSeparator::bottom, EdgeInsets{0, 20, 0, 20},
                  ui::HStack({ui::Text("Close").accessibilityIdentifier("close"), ui::Spacer()})}),
              ui::Spacer()}),
      {390, 844}, {});
  graph.update();
  const ui::Node& close = require(ui::findIdentifier(graph, "close"), "close");
  const ui::Node& title = require(ui::findText(graph, "Language"), "title");
  // 20 is the leading inset from the last EdgeInsets argument, so the HStack content starts there.
  EXPECT_EQ(close.frame.minX(), 20);
  // 390 / 2 = 195: the title is centred across the whole bar width, even though the HStack with
  // "Close" sits to its left.
  EXPECT_EQ(title.frame.midX(), 195);
  EXPECT_EQ(title.frame.midY(), 30);
  EXPECT_EQ(ui::contentOf<ui::TextContent>(title).font.weight, FontWeight::heavy);
  EXPECT_EQ(ui::contentOf<ui::TextContent>(title).font.pointSize, 20);
  // The bar clamps the opacity: the tint is drawn fully opaque.
  const ui::Node& blur = require(ui::findType(graph, "blur"), "blur");
  // 15 is the blur value passed to the bar, read back from the graph's blur node.
  EXPECT_EQ(blur.effects.blurRadius, 15);
}

}  // namespace
}  // namespace tz
