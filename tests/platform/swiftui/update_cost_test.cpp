// What an update evaluates and places: a scroll step only the rows that came
// into view, a key in a field only the field, and a lazy stack inside a
// sideways scroll view only the rows near the visible area of the list.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

using Evaluations = std::shared_ptr<std::map<std::string, int>>;

// A row that counts its evaluations: three nodes (itself, its frame, its text).
struct CountedRow {
  std::string name;
  double height = 20;
  Evaluations evaluations;
  View body(Context&) const {
    ++(*evaluations)[name];
    return Text(name).frame(std::nullopt, height).accessibilityIdentifier(name);
  }
};
constexpr std::size_t kNodesPerRow = 3;

// A component holding a long lazy stack, below a heading, in a list.
struct Section {
  double rowHeight = 20;
  Evaluations evaluations;
  View body(Context&) const {
    auto evals = evaluations;
    const double height = rowHeight;
    return LazyVStack(HorizontalAlignment::leading, 0, {ForEach(2000, [evals, height](int i) {
                        return View(CountedRow{"row" + std::to_string(i), height, evals});
                      })});
  }
};

struct SectionScreen {
  double rowHeight = 20;
  Evaluations evaluations;
  View body(Context&) const {
    return ScrollView(
        VStack(HorizontalAlignment::leading, 0,
               {Text("Heading").frame(std::nullopt, 100), View(Section{rowHeight, evaluations})}));
  }
};

std::map<std::string, const Node*> shownRows(const ViewGraph& graph) {
  std::map<std::string, const Node*> rows;
  for (const Node* node :
       findAllNodes(graph, [](const Node& n) { return n.typeName == "CountedRow"; }))
    rows[node->children.front()->accessibilityIdentifier] = node;
  return rows;
}

struct Step {
  std::size_t shown = 0;     // rows built after the step
  std::size_t newRows = 0;   // of them, built for it
  std::size_t kept = 0;      // of the others, the same nodes as before
  int evaluations = 0;       // row bodies evaluated
  std::uint64_t placed = 0;  // nodes laid out
};

// One wheel step down a list of rows `rowHeight` high, from a few screens in.
Step scrollStep(double rowHeight) {
  auto evaluations = std::make_shared<std::map<std::string, int>>();
  ViewGraph graph(SectionScreen{rowHeight, evaluations});
  graph.scrollWheel({195, 400}, 0, 2000);
  MainQueue::shared().runUntilIdle();
  const std::vector<NodePtr> alive = graph.layers();  // no node takes an old one's address
  const auto before = shownRows(graph);
  int evaluated = 0;
  for (const auto& [name, count] : *evaluations) evaluated += count;
  const std::uint64_t placed = nodesPlaced();
  graph.scrollWheel({195, 400}, 0, 60);
  MainQueue::shared().runUntilIdle();
  Step step;
  step.placed = nodesPlaced() - placed;
  for (const auto& [name, node] : shownRows(graph)) {
    ++step.shown;
    const auto found = before.find(name);
    if (found == before.end()) {
      ++step.newRows;
    } else if (found->second == node) {
      ++step.kept;
    }
  }
  for (const auto& [name, count] : *evaluations) step.evaluations += count;
  step.evaluations -= evaluated;
  return step;
}

class UpdateCostTest : public testing::UiTest {};

// Rows a quarter as high: four times as many rows are shown, and as many
// more come into view; what the step places besides the new rows stays the
// same few nodes of the list around them.
TEST_F(UpdateCostTest, AScrollStepEvaluatesAndPlacesOnlyTheRowsThatCameIntoView) {
  const Step tall = scrollStep(20);
  const Step short_ = scrollStep(5);
  for (const Step& step : {tall, short_}) {
    EXPECT_GT(step.newRows, 0u);
    EXPECT_EQ(step.kept, step.shown - step.newRows) << "rows still shown keep their nodes";
    EXPECT_EQ(step.evaluations, static_cast<int>(step.newRows));
  }
  EXPECT_GT(short_.shown, 3 * tall.shown);
  const auto others = [](const Step& step) { return step.placed - kNodesPerRow * step.newRows; };
  EXPECT_EQ(others(short_), others(tall));
  EXPECT_LT(others(tall), 20u);
}

// A long table scrolling sideways inside a list: its rows are built as the
// list brings them near, not all at once.
TEST_F(UpdateCostTest, ALazyStackInASidewaysScrollViewBuildsTheRowsNearTheListsVisibleArea) {
  struct Screen {
    Evaluations evaluations;
    View body(Context&) const {
      auto evals = evaluations;
      const View table =
          LazyVStack(HorizontalAlignment::leading, 0,
                     {ForEach(1000,
                              [evals](int i) {
                                return View(CountedRow{"row" + std::to_string(i), 20, evals});
                              })})
              .frame(600, std::nullopt, Alignment::topLeading());
      return ScrollView(
          VStack(HorizontalAlignment::leading, 0,
                 {Text("Heading").frame(std::nullopt, 100),
                  ScrollView(table, Axis::horizontal, false).fixedSize(false, true)}));
    }
  };
  auto evaluations = std::make_shared<std::map<std::string, int>>();
  ViewGraph graph(Screen{evaluations});
  EXPECT_LE(shownRows(graph).size(), 120u);
  EXPECT_NE(findIdentifier(graph, "row0"), nullptr);
  const Node& list = require(findType(graph, "ScrollView"), "the list");
  EXPECT_GT(list.children.front()->frame.height(), 1000 * 20) << "the list is as long as the table";
  graph.scrollWheel({195, 400}, 0, 10'000);
  MainQueue::shared().runUntilIdle();
  EXPECT_LE(shownRows(graph).size(), 120u);
  EXPECT_EQ(findIdentifier(graph, "row0"), nullptr);
  const Node& row = require(findIdentifier(graph, "row500"), "row500");
  EXPECT_LT(row.frame.minY(), 844);
  EXPECT_GT(row.frame.maxY(), 0);
}

// Texts beside a field, in a component of their own.
struct Lines {
  View body(Context&) const {
    std::vector<View> rows;
    for (int i = 0; i < 200; ++i)
      rows.push_back(Text("line " + std::to_string(i)).textSelection(true));
    return VStack(HorizontalAlignment::leading, 0, std::move(rows));
  }
};

// A key typed in a field builds again the field and the components around
// it, not the texts beside it.
TEST_F(UpdateCostTest, AKeyInAFieldBuildsAndPlacesOnlyTheField) {
  struct Screen {
    View body(Context& context) const {
      auto text = context.stateObject([] { return std::make_shared<std::string>(); });
      const Binding<std::string> binding([text] { return *text; },
                                         [text](std::string value) { *text = std::move(value); });
      return VStack(HorizontalAlignment::leading, 0,
                    {TextField("Type", binding).accessibilityIdentifier("field"), View(Lines{})});
    }
  };
  ViewGraph graph(Screen{});
  TouchDriver(graph).tap(require(findIdentifier(graph, "field"), "field"));
  const std::vector<NodePtr> alive = graph.layers();
  const Node* line = findText(graph, "line 100");
  ASSERT_NE(line, nullptr);
  const std::uint64_t placed = nodesPlaced();
  ASSERT_TRUE(graph.keyPressed({KeyCode::character, "x"}));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(textOf(require(findIdentifier(graph, "field"), "field")), "x");
  EXPECT_EQ(findText(graph, "line 100"), line) << "the texts beside keep their nodes";
  EXPECT_LT(nodesPlaced() - placed, 10u);
}

}  // namespace
}  // namespace tz::ui
