#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// Rows count their body evaluations by name; a tap on a row changes its state.
using Evaluations = std::shared_ptr<std::map<std::string, int>>;

struct ChatRow {
  std::string name;
  int lines = 1;
  Evaluations evaluations;
  View body(Context& context) const {
    ++(*evaluations)[name];
    auto taps = context.state(0);
    std::string text = name + " tapped " + std::to_string(*taps);
    for (int i = 1; i < lines; ++i) text += "\nline";
    return Text(text)
        .padding(8)
        .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
        .onTapGesture([taps] { taps.set(*taps + 1); })
        .accessibilityIdentifier(name);
  }
};

struct ChatScreen {
  int count = 2000;
  Evaluations evaluations;
  std::shared_ptr<std::optional<ScrollViewProxy>> proxy;
  View body(Context&) const {
    ++(*evaluations)["screen"];
    auto evals = evaluations;
    auto keep = proxy;
    return ScrollViewReader([this, evals, keep](ScrollViewProxy reader) {
      if (keep) *keep = reader;
      // Every tenth row is five lines high, so estimates are off.
      return ScrollView(
          LazyVStack(HorizontalAlignment::leading, 0, {ForEach(count, [evals](int i) {
                       return View(ChatRow{"row" + std::to_string(i), i % 10 == 0 ? 5 : 1, evals});
                     })}));
    });
  }
};

std::vector<std::string> builtRows(const ViewGraph& graph) {
  std::vector<std::string> names;
  for (const Node* node : findAllNodes(
           graph, [](const Node& n) { return n.accessibilityIdentifier.rfind("row", 0) == 0; }))
    names.push_back(node->accessibilityIdentifier);
  return names;
}

bool built(const ViewGraph& graph, const std::string& name) {
  return findIdentifier(graph, name) != nullptr;
}

class LazyListTest : public testing::UiTest {
 protected:
  Evaluations evaluations_ = std::make_shared<std::map<std::string, int>>();
};

TEST_F(LazyListTest, OnlyRowsNearTheVisibleAreaAreBuiltAndScrollingBuildsTheNextOnes) {
  ViewGraph graph(ChatScreen{2000, evaluations_, nullptr});
  // One-line rows are 33 high, five-line rows 101: about 20 fill the 763
  // points; half a screen more on each side is kept ready.
  const auto first = builtRows(graph);
  EXPECT_GE(first.size(), 20u);
  EXPECT_LE(first.size(), 40u);
  EXPECT_EQ(evaluations_->size(), first.size() + 1) << "only built rows were evaluated";
  EXPECT_TRUE(built(graph, "row0"));
  EXPECT_FALSE(built(graph, "row100"));
  const Node& scroll = require(findType(graph, "ScrollView"), "scroll view");
  EXPECT_EQ(scroll.frame, Rect(0, 47, 390, 763));

  // Dragging up by 600 points three times moves about 55 rows on.
  TouchDriver driver(graph);
  for (int i = 0; i < 3; ++i) driver.drag({200, 700}, {200, 100}, 6);
  const auto later = builtRows(graph);
  EXPECT_LE(later.size(), 40u);
  EXPECT_FALSE(built(graph, "row0"));
  EXPECT_TRUE(built(graph, "row60"));
  const Node& row60 = require(findIdentifier(graph, "row60"), "row60");
  EXPECT_LT(row60.frame.minY(), 47 + 763);
  EXPECT_GT(row60.frame.maxY(), 47);
  // The content is as long as every row measured or estimated.
  const Node& content = *require(findType(graph, "ScrollView"), "scroll").children.front();
  EXPECT_GT(content.frame.height(), 2000 * 33);
}

TEST_F(LazyListTest, ChangingOneRowEvaluatesOnlyThatRowAndKeepsTheOthersNodes) {
  ViewGraph graph(ChatScreen{2000, evaluations_, nullptr});
  const auto before = *evaluations_;
  const Node* otherRow = findIdentifier(graph, "row4");
  ASSERT_NE(otherRow, nullptr);
  const Rect otherFrame = otherRow->frame;

  TouchDriver(graph).tap(require(findText(graph, "row3 tapped 0"), "row3"));
  EXPECT_NE(findText(graph, "row3 tapped 1"), nullptr);
  for (const auto& [name, count] : *evaluations_)
    EXPECT_EQ(count, before.at(name) + (name == "row3" ? 1 : 0)) << name;
  // The unchanged row is the same node, where it was.
  EXPECT_EQ(findIdentifier(graph, "row4"), otherRow);
  EXPECT_EQ(otherRow->frame, otherFrame);
  EXPECT_NE(findIdentifier(graph, "row3"), nullptr);
}

// Rows whose views count how often they are made.
struct CountedRowsScreen {
  Evaluations evaluations;
  Evaluations made;
  View body(Context&) const {
    auto evals = evaluations;
    auto counts = made;
    return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {ForEach(2000, [=](int i) {
                                   const std::string name = "row" + std::to_string(i);
                                   ++(*counts)[name];
                                   return View(ChatRow{name, 1, evals});
                                 })}));
  }
};

TEST_F(LazyListTest, ARowsViewIsMadeOnceWhileItsForEachStaysTheSame) {
  auto made = std::make_shared<std::map<std::string, int>>();
  ViewGraph graph(CountedRowsScreen{evaluations_, made});
  const std::size_t first = made->size();
  ASSERT_GE(first, 20u);
  // A tap changes one row's state, then the content scrolls a little: both
  // update the screen without evaluating its body.
  TouchDriver driver(graph);
  driver.tap(require(findText(graph, "row3 tapped 0"), "row3"));
  ASSERT_NE(findText(graph, "row3 tapped 1"), nullptr);
  driver.drag({200, 600}, {200, 400}, 4);
  EXPECT_GT(made->size(), first) << "rows scrolled into reach were made";
  for (const auto& [row, count] : *made) EXPECT_EQ(count, 1) << row;
}

// Rows keyed by names read from the items themselves, not copied out.
View rowsReadingTheirKeys(std::shared_ptr<const std::vector<std::string>> names,
                          const Evaluations& evaluations) {
  auto rows = std::make_shared<RowList>();
  rows->count = names->size();
  rows->keyAt = [names](std::size_t row) { return std::string_view((*names)[row]); };
  rows->make = [names, evaluations](std::size_t row) {
    // The row's identifier tells rows of one name apart by position.
    return View(ChatRow{(*names)[row] + "@" + std::to_string(row), 1, evaluations});
  };
  return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {View::fromRows(rows)}));
}

TEST_F(LazyListTest, RowsWhoseKeysAreReadFromTheirItemsKeepTheirStateByKey) {
  using Names = std::vector<std::string>;
  const auto screen = [&](Names names) {
    return rowsReadingTheirKeys(std::make_shared<const Names>(std::move(names)), evaluations_);
  };
  ViewGraph graph(screen({"a", "b", "c", "b"}));
  TouchDriver(graph).tap(require(findText(graph, "b@1 tapped 0"), "b@1"));
  ASSERT_NE(findText(graph, "b@1 tapped 1"), nullptr);
  // The second "b" is a row of its own.
  EXPECT_NE(findText(graph, "b@3 tapped 0"), nullptr);

  struct Case {
    const char* name;
    Names names;
    const char* tapped;    // the first "b", which keeps its state
    const char* untapped;  // the second "b"
  };
  const std::vector<Case> cases = {
      {"a row inserted at the top", {"new", "a", "b", "c", "b"}, "b@2 tapped 1", "b@4 tapped 0"},
      {"a row appended", {"new", "a", "b", "c", "b", "d"}, "b@2 tapped 1", "b@4 tapped 0"},
      {"rows before it removed", {"b", "c", "b", "d"}, "b@0 tapped 1", "b@2 tapped 0"},
  };
  for (const Case& c : cases) {
    graph.setRoot(screen(c.names));
    graph.updateIfNeeded();
    EXPECT_NE(findText(graph, c.tapped), nullptr) << c.name;
    EXPECT_NE(findText(graph, c.untapped), nullptr) << c.name;
  }
}

TEST_F(LazyListTest, ScrollToARowNeverBuiltLandsItAtTheAnchor) {
  struct Case {
    int row;
    std::optional<UnitPoint> anchor;
    double expectedEdge;  // where the anchor's point of the row lands
  };
  const double top = 47, height = 763;
  const std::vector<Case> cases{
      {1500, UnitPoint::top(), top},
      {1230, UnitPoint::center(), top + height / 2},
      {777, UnitPoint::bottom(), top + height},
      // Without an anchor the row scrolls just into view, at the bottom.
      {1000, std::nullopt, top + height},
      // The last row cannot go to the top: the content ends at the bottom.
      {1999, UnitPoint::top(), top + height},
  };
  for (const Case& c : cases) {
    auto proxy = std::make_shared<std::optional<ScrollViewProxy>>();
    ViewGraph graph(ChatScreen{2000, evaluations_, proxy});
    ASSERT_TRUE(proxy->has_value());
    const std::string name = "row" + std::to_string(c.row);
    ASSERT_FALSE(built(graph, name));
    (*proxy)->scrollTo(c.row, c.anchor);
    drain();
    const Node& row = require(findIdentifier(graph, name), name.c_str());
    const double unit = c.anchor && c.row != 1999 ? c.anchor->y : 1;
    EXPECT_NEAR(row.frame.minY() + unit * row.frame.height(), c.expectedEdge, 0.5) << name;
  }
}

// Thirty static rows 100 high, each with an id; row 20 has a modifier after
// its id. Only the first dozen are built at first.
TEST_F(LazyListTest, ScrollToFindsStaticRowsByTheirExplicitId) {
  struct Case {
    std::string id;
    std::optional<UnitPoint> anchor;
    double expectedEdge;  // where the anchor's point of the row lands
  };
  const double top = 47, height = 763;
  const std::vector<Case> cases{
      {"row29", std::nullopt, top + height},
      {"row20", UnitPoint::top(), top},
      {"row25", UnitPoint::center(), top + height / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto proxy = std::make_shared<std::optional<ScrollViewProxy>>();
    ViewGraph graph(ScrollViewReader([proxy](ScrollViewProxy reader) {
      *proxy = reader;
      std::vector<View> rows;
      for (int i = 0; i < 30; ++i) {
        const std::string name = "row" + std::to_string(i);
        View row = Text(name).frame(std::nullopt, 100).accessibilityIdentifier(name).id(name);
        rows.push_back(i == 20 ? row.padding(4) : row);
      }
      return ScrollView(LazyVStack(std::move(rows)));
    }));
    ASSERT_TRUE(proxy->has_value());
    ASSERT_FALSE(built(graph, c.id));
    (*proxy)->scrollTo(c.id, c.anchor);
    drain();
    const Node& row = require(findIdentifier(graph, c.id), c.id.c_str());
    const double unit = c.anchor ? c.anchor->y : 1;
    EXPECT_NEAR(row.frame.minY() + unit * row.frame.height(), c.expectedEdge, 0.5);
  }
}

TEST_F(LazyListTest, RowsMeasuredAboveTheScreenDoNotMoveWhatIsOnIt) {
  auto proxy = std::make_shared<std::optional<ScrollViewProxy>>();
  ViewGraph graph(ChatScreen{2000, evaluations_, proxy});
  // Far down the rows above are estimated, not measured.
  (*proxy)->scrollTo(1500, UnitPoint::top());
  drain();
  ASSERT_NEAR(require(findIdentifier(graph, "row1500"), "row").frame.minY(), 47, 1e-6);
  // Dragging the content down brings rows above into reach one step at a
  // time; each is measured (every tenth is three times the estimate), yet
  // the rows on screen follow the finger exactly.
  TouchDriver driver(graph);
  for (int step = 1; step <= 2; ++step) {
    driver.drag({200, 100}, {200, 400}, 6);
    EXPECT_NEAR(require(findIdentifier(graph, "row1500"), "row").frame.minY(), 47 + 300 * step,
                1e-6)
        << step;
  }
  EXPECT_TRUE(built(graph, "row1480"));
}

TEST_F(LazyListTest, AFlickGoesOnScrollingOnTheClockAndStops) {
  ViewGraph graph(ChatScreen{2000, evaluations_, nullptr});
  TouchDriver driver(graph);
  const auto& state = [&] {
    return require(findType(graph, "ScrollView"), "scroll").children.front()->frame.minY();
  };
  // 300 points in a tenth of a second, then the finger lifts.
  driver.drag({200, 600}, {200, 300}, 6, 1.0 / 60);
  const double released = 47 - state();
  EXPECT_NEAR(released, 300, 1);
  EXPECT_NE(findType(graph, "ScrollIndicator"), nullptr) << "the indicator shows while moving";
  MainQueue::shared().advance(0.5);
  const double coasting = 47 - state();
  EXPECT_GT(coasting, released + 300);
  MainQueue::shared().advance(5);
  const double stopped = 47 - state();
  EXPECT_GT(stopped, coasting);
  MainQueue::shared().advance(1);
  EXPECT_EQ(47 - state(), stopped) << "the motion has ended";
  EXPECT_EQ(findType(graph, "ScrollIndicator"), nullptr) << "the indicator hid again";
  // A slow drag (no time between moves) does not coast.
  driver.drag({200, 600}, {200, 500}, 4);
  const double after = 47 - state();
  MainQueue::shared().advance(1);
  EXPECT_EQ(47 - state(), after);
}

TEST_F(LazyListTest, WheelScrollingGoesToTheInnermostScrollViewAlongTheMovedAxis) {
  struct Screen {
    View body(Context&) const {
      std::vector<View> cards;
      for (int i = 0; i < 10; ++i)
        cards.push_back(Text("card" + std::to_string(i)).frame(150, 100));
      std::vector<View> rows{ScrollView(HStack(std::move(cards)), Axis::horizontal)
                                 .frame(std::nullopt, 100)
                                 .accessibilityIdentifier("cards")};
      for (int i = 0; i < 40; ++i) rows.push_back(Text("line" + std::to_string(i)).frame(390, 50));
      return ScrollView(VStack(0, std::move(rows)));
    }
  };
  ViewGraph graph(Screen{});
  auto offsets = [&] {
    const Node& cards = require(findText(graph, "card0"), "card0");
    const Node& line = require(findText(graph, "line0"), "line0");
    return std::pair<double, double>{cards.frame.minX(), line.frame.minY()};
  };
  const auto start = offsets();
  struct Case {
    Point at;
    double dx, dy;
    bool taken;
    double cardsMoved, linesMoved;
  };
  const std::vector<Case> cases{
      {{100, 100}, 40, 0, true, -40, 0},     // sideways over the cards: the cards
      {{100, 100}, 0, 30, true, -40, -30},   // down over the cards: the page
      {{100, 400}, 25, 0, false, -40, -30},  // sideways over a line: nothing scrolls
      {{100, 400}, 0, -100, true, -40, 0},   // up past the start: clamped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph.scrollWheel(c.at, c.dx, c.dy), c.taken);
    drain();
    const auto now = offsets();
    EXPECT_EQ(now.first - start.first, c.cardsMoved);
    EXPECT_EQ(now.second - start.second, c.linesMoved);
  }
}

}  // namespace
}  // namespace tz::ui
