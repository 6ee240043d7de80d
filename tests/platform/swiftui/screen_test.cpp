#include <string>
#include <vector>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// A screen as the app writes them: a header, a list of 50 rows with a button
// each in a scroll view, and a note editor bound to state.
struct InboxScreen {
  std::shared_ptr<int> evaluations = std::make_shared<int>(0);

  View body(Context& context) const {
    ++*evaluations;
    auto taps = context.state(std::vector<int>(50, 0));
    auto note = context.state(std::string("draft"));
    View header = Text("Inbox")
                      .font(Font::systemFont(24, FontWeight::heavy))
                      .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
                      .padding(Edges::horizontal(), 20)
                      .frame(std::nullopt, 60);
    std::vector<int> indices(50);
    for (int i = 0; i < 50; ++i) indices[i] = i;
    View rows = ForEach(
        indices, [](int i) { return i; },
        [taps](int i) {
          return HStack({Text("Row " + std::to_string(i)), Spacer(),
                         Button("Tap " + std::to_string(taps->at(i)),
                                [taps, i] {
                                  taps.modify([i](std::vector<int>& counts) { ++counts[i]; });
                                })
                             .accessibilityIdentifier("tap-" + std::to_string(i))})
              .padding(Edges::horizontal(), 16)
              .frame(std::nullopt, 44);
        });
    return VStack(
        0,
        {header, Divider(), ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows})),
         Divider(),
         TextEditor(note.binding())
             .accessibilityIdentifier("note")
             .frame(std::nullopt, 120)
             .padding(16),
         Text("Note: " + *note).accessibilityIdentifier("echo").frame(std::nullopt, 0).hidden()});
  }
};

class ScreenTest : public testing::UiTest {};

TEST_F(ScreenTest, LaysOutTheInboxAtPhoneSize) {
  InboxScreen screen;
  ViewGraph graph(screen, {390, 844}, {47, 0, 34, 0});

  // The root gets the safe area: 390 x 763 from y = 47.
  EXPECT_EQ(graph.root().frame, Rect(0, 47, 390, 763));
  // Header: 60 high, the title at the leading edge inside 20 points of padding.
  const Node& title = require(findText(graph, "Inbox"), "title");
  EXPECT_EQ(title.frame, Rect(20, 47 + (60 - 24) / 2.0, 60, 24));
  // The scroll view takes what the fixed parts leave: 763 - 60 - 1 - 1 - 152 - 0.
  const Node& scroll = require(findType(graph, "ScrollView"), "scroll view");
  EXPECT_EQ(scroll.frame, Rect(0, 108, 390, 549));
  // Editor: 120 high inside 16 points of padding, below the second divider.
  const Node& editor = require(findIdentifier(graph, "note"), "editor");
  EXPECT_EQ(editor.frame, Rect(16, 674, 358, 120));
  EXPECT_EQ(textOf(editor), "draft");
  // Rows are 44 high; a row's button sits at its trailing edge inside 16 points.
  for (int row : {0, 1, 7, 11}) {
    const Node& button = require(findIdentifier(graph, "tap-" + std::to_string(row)), "button");
    EXPECT_EQ(button.typeName, "Button");
    EXPECT_EQ(button.frame, Rect(390 - 16 - 43, 108 + row * 44 + 13.5, 43, 17)) << row;
    const Node& label = require(findText(graph, "Row " + std::to_string(row)), "row label");
    const double width = row < 10 ? 43 : 51;
    EXPECT_EQ(label.frame, Rect(16, 108 + row * 44 + 13.5, width, 17)) << row;
  }
  // The content is 50 rows long.
  const Node& content = *scroll.children.front();
  EXPECT_EQ(content.frame, Rect(0, 108, 390, 50 * 44));
}

TEST_F(ScreenTest, TapOnARowButtonChangesStateAndEvaluatesTheBodyAgain) {
  InboxScreen screen;
  ViewGraph graph(screen);
  EXPECT_EQ(*screen.evaluations, 1);
  testing::UiTest::drain();
  EXPECT_EQ(*screen.evaluations, 1) << "nothing changed, nothing evaluated";

  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "tap-3"), "button 3"));
  EXPECT_EQ(*screen.evaluations, 2);
  ASSERT_NE(findText(graph, "Tap 1"), nullptr);
  EXPECT_EQ(ancestorOfType(*findText(graph, "Tap 1"), "Button")->accessibilityIdentifier, "tap-3");
  // The lazy stack built only the rows near the screen; every other built row is unchanged.
  const auto builtRows = findAllNodes(graph, [](const Node& n) { return n.typeName == "Button"; });
  EXPECT_LT(builtRows.size(), 50u);
  EXPECT_EQ(findAllNodes(graph, [](const Node& n) { return textOf(n) == "Tap 0"; }).size(),
            builtRows.size() - 1);

  driver.tap(require(findIdentifier(graph, "tap-3"), "button 3"));
  EXPECT_NE(findText(graph, "Tap 2"), nullptr);

  // The editor writes through its binding; the body sees the new text.
  driver.typeText(require(findIdentifier(graph, "note"), "editor"), "hello");
  EXPECT_EQ(textOf(require(findIdentifier(graph, "note"), "editor")), "hello");
  EXPECT_NE(findText(graph, "Note: hello"), nullptr);
}

TEST_F(ScreenTest, ScrollingMovesRowsAndKeepsState) {
  InboxScreen screen;
  ViewGraph graph(screen);
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "tap-0"), "button 0"));
  // Drag up by 200 points inside the list: the rows move up by 200.
  driver.drag({100, 600}, {100, 400}, 10);
  const Node& button = require(findIdentifier(graph, "tap-10"), "button 10");
  EXPECT_DOUBLE_EQ(button.frame.minY(), 108 + 10 * 44 + 13.5 - 200);
  // Scrolling past the end stops at the last row.
  driver.drag({100, 600}, {100, -5000}, 10);
  const Node& last = require(findIdentifier(graph, "tap-49"), "button 49");
  EXPECT_DOUBLE_EQ(last.frame.maxY() + 13.5, 108 + 549);
  // The first row's count survived the scrolling.
  driver.drag({100, 200}, {100, 5000}, 10);
  EXPECT_EQ(
      ancestorOfType(require(findText(graph, "Tap 1"), "count"), "Button")->accessibilityIdentifier,
      "tap-0");
}

}  // namespace
}  // namespace tz::ui
