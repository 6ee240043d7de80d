/*
 * Checks `List` over a `ForEach` of fruit names in the plain and inset grouped styles: where rows,
 * text and separators land, and how swiping opens or performs a delete. `Fruits` seeds view state
 * from a shared name vector. Its delete handler writes the shortened list both to that state,
 * which rebuilds the list, and to the shared vector, which the test reads. Tests drive rows with
 * horizontal drags and taps, then compare frames and `names_`.
 */
#include <memory>
#include <string>
#include <vector>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

struct Fruits {
  std::shared_ptr<std::vector<std::string>> names;
  ListStyle style = ListStyle::plain;
  View body(Context& context) const {
    auto items = context.state(*names);
    auto shared = names;
    return List({ForEach(
                     *items, [](const std::string& n) { return n; },
                     [](const std::string& n) { return Text(n); })
                     .onDelete([items, shared](const std::vector<int>& offsets) {
                       auto copy = *items;
                       // Erasing from the highest offset down keeps the lower offsets valid: for
                       // offsets {1, 3} on five names, index 3 goes first, then index 1.
                       for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
                         copy.erase(copy.begin() + *it);
                       *shared = copy;
                       items.set(copy);
                     })})
        .listStyle(style);
  }
};

class ListTest : public testing::UiTest {
 protected:
  std::shared_ptr<std::vector<std::string>> names_ = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"apple", "banana", "cherry", "damson", "elder"});
};

TEST_F(ListTest, StylesPlaceRowsWithInsetsAndSeparatorsBetweenThem) {
  struct Case {
    ListStyle style;
    Rect firstText;  // 17 high text, 11 points inside a 44 row
    Rect secondRow;
  };
  // Text is centred in a 44-point row, (44 − 17) / 2 = 13.5. Inset grouped adds a 20-point top gap
  // and 16-point side margins: rows 358 wide at x = 16, text at x = 32.
  for (const Case& c :
       {Case{ListStyle::plain, Rect(16, 47 + 13.5, 43, 17), Rect(0, 47 + 44, 390, 44)},
        Case{ListStyle::insetGrouped, Rect(32, 47 + 20 + 13.5, 43, 17),
             Rect(16, 47 + 20 + 44, 358, 44)}}) {
    ViewGraph graph(Fruits{names_, c.style});
    const Node& apple = require(findText(graph, "apple"), "apple");
    EXPECT_EQ(apple.frame, c.firstText);
    const Node* row = &require(findText(graph, "banana"), "banana");
    while (row && row->typeName != "ListRow") row = row->parent;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->frame, c.secondRow);
    const auto separators =
        findAllNodes(graph, [](const Node& n) { return n.accessibilityIdentifier == "separator"; });
    // Five rows give four separators.
    ASSERT_EQ(separators.size(), 4u) << "none after the last row";
    EXPECT_EQ(separators.front()->frame.height(), 0.5);
    // Text bottom is the row top + 13.5 + 17 = 30.5; adding 13.5 reaches 44, the row's bottom
    // edge.
    EXPECT_EQ(separators.front()->frame.maxY(), apple.frame.maxY() + 13.5);
  }
}

TEST_F(ListTest, SwipingLeftRevealsDeleteAndTappingItDeletesTheRow) {
  ViewGraph graph(Fruits{names_, ListStyle::plain});
  TouchDriver driver(graph);
  const Node& banana = require(findText(graph, "banana"), "banana");
  const double y = banana.frame.midY();
  // A short swipe springs back; a vertical drag does not open the row.
  driver.drag({300, y}, {280, y});
  EXPECT_EQ(findIdentifier(graph, "delete"), nullptr);
  driver.drag({300, y}, {300, y + 40});
  EXPECT_EQ(findIdentifier(graph, "delete"), nullptr);

  // Open, a tap on another row closes it and does nothing else.
  driver.drag({300, y}, {200, y});
  ASSERT_NE(findIdentifier(graph, "delete"), nullptr);
  // Tapping another row only closes the open row, so no name is removed.
  driver.tap(require(findText(graph, "damson"), "damson").frame.center());
  EXPECT_EQ(findIdentifier(graph, "delete"), nullptr);
  EXPECT_EQ(names_->size(), 5u);

  driver.drag({300, y}, {200, y});
  const Node& button = require(findIdentifier(graph, "delete"), "delete");
  // The row content slides left by the 80-point width of the delete button.
  EXPECT_EQ(require(findText(graph, "banana"), "banana").frame.minX(), 16 - 80);
  // The button fills the uncovered end of the row, and only that.
  EXPECT_EQ(button.frame, Rect(390 - 80, 47 + 44, 80, 44));
  const Node& label = require(findText(graph, "Delete"), "Delete");
  EXPECT_TRUE(button.frame.contains(label.frame)) << "the title shows in full";
  driver.tap({390 - 40, button.frame.midY()});
  EXPECT_EQ(*names_, (std::vector<std::string>{"apple", "cherry", "damson", "elder"}));
  EXPECT_EQ(findText(graph, "banana"), nullptr);
  EXPECT_EQ(findIdentifier(graph, "delete"), nullptr);
}

TEST_F(ListTest, AFullSwipeDeletesAtOnce) {
  ViewGraph graph(Fruits{names_, ListStyle::insetGrouped});
  TouchDriver driver(graph);
  const double y = require(findText(graph, "elder"), "elder").frame.midY();
  // A 300-point swipe, in 10 steps, deletes the row without any tap on the button.
  driver.drag({350, y}, {50, y}, 10);
  EXPECT_EQ(*names_, (std::vector<std::string>{"apple", "banana", "cherry", "damson"}));
  EXPECT_EQ(findText(graph, "elder"), nullptr);
}

}  // namespace
}  // namespace tz::ui
