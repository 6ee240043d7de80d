// What an update marks for drawing again: the areas of what changed on
// screen, not the whole screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combine/published.h"
#include "graphics/text_layout.h"
#include "swiftui/node_content.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

class Board : public ObservableObject {
 public:
  Published<std::vector<std::string>> rows{this, {"a", "b", "c", "d", "e", "f", "g", "h"}};
  Published<double> measured{this, 100};  // width of a clear measuring view
  Published<double> panelOpacity{this, 1};
  Published<bool> badge{this, false};
  Published<int> unseen{this, 0};  // read, never shown
};

// Eight 40-point rows, a clear measuring strip, a panel of two texts and a
// badge in the corner, on a 390 x 600 screen.
struct BoardView {
  std::shared_ptr<Board> board;
  View body(Context& context) const {
    context.observe(board);
    (void)board->unseen.value();
    View rows = ForEach(
        board->rows.value(), [](const std::string& r) { return r; },
        [](const std::string& r) {
          return Text("Row " + r)
              .frame(390, 40)
              .background(View(Color::white(0.9)))
              .accessibilityIdentifier("row " + r);
        });
    View panel = VStack(0, {Text("Panel one").frame(390, 30), Text("Panel two").frame(390, 30)})
                     .background(View(Color::fromRGB(0x007AFF)))
                     .opacity(board->panelOpacity.value())
                     .accessibilityIdentifier("panel");
    View badge = If(board->badge.value(), View(Circle().fill(Color::fromRGB(0xFF3B30)))
                                              .frame(20, 20)
                                              .accessibilityIdentifier("badge"));
    View list = VStack(0, {rows, View(Color::clear()).frame(board->measured.value(), 10), panel});
    return ZStack(Alignment::topTrailing(), {list, badge}).frame(390, 600, Alignment::top());
  }
};

Rect areaOf(const GraphDamage& damage) {
  Rect all = Rect::null();
  for (const Rect& area : damage.areas) all = all.unionWith(area);
  return all;
}

class DamageTest : public testing::UiTest {};

TEST_F(DamageTest, AnUpdateMarksOnlyTheAreasOfWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(Board&)> change;
    // Where the marked areas lie (null: nothing marked); a point each must hold.
    std::vector<std::string> shownIn;
    bool nothing = false;
  };
  const Case cases[] = {
      {"one row's text",
       [](Board& b) { b.rows = {"a", "b", "c", "X", "e", "f", "g", "h"}; },
       {"row X"}},
      {"a clear measuring view resized", [](Board& b) { b.measured = 300; }, {}, true},
      {"a value nothing shows", [](Board& b) { b.unseen = 5; }, {}, true},
      {"a container's opacity", [](Board& b) { b.panelOpacity = 0.5; }, {"panel"}},
      {"a badge shown", [](Board& b) { b.badge = true; }, {"badge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto board = std::make_shared<Board>();
    ViewGraph graph(BoardView{board}, {390, 600}, {});
    drain();
    c.change(*board);
    drain();
    const GraphDamage& damage = graph.lastDamage();
    ASSERT_FALSE(damage.everything);
    const Rect marked = areaOf(damage);
    if (c.nothing) {
      EXPECT_TRUE(damage.areas.empty());
      continue;
    }
    ASSERT_FALSE(marked.isNull());
    for (const std::string& id : c.shownIn) {
      const Rect frame = require(findIdentifier(graph, id), id.c_str()).frame;
      EXPECT_TRUE(marked.insetBy(-0.01, -0.01).contains(frame.insetBy(1, 1))) << id;
      // Little more than the changed view is marked.
      EXPECT_LT(marked.width() * marked.height(),
                frame.insetBy(-2, -2).width() * frame.insetBy(-2, -2).height() * 1.01)
          << id;
    }
  }
}

// Each update compares with what the one before it left on screen.
// A text's content draws otherwise once its layout does: a long text's own
// layout that replaces the one shown while it was made (in other colours,
// or its beginning) is drawn, though the text itself is the same; a layout
// of the same text made again is not.
TEST_F(DamageTest, ATextDrawsAgainWhenItsLayoutDrawsOtherwise) {
  const auto coloured = [](const Color& colour) {
    TextAttributes attributes;
    attributes.foregroundColor = colour;
    return AttributedString("A long answer, its words wrapped over lines.", attributes);
  };
  const AttributedString dark = coloured(Color::white());
  TextLayoutOptions options;
  options.width = 120;
  const auto own = std::make_shared<const TextLayout>(dark, options);
  const struct {
    const char* name;
    std::shared_ptr<const TextLayout> before;
    bool alike;
  } cases[] = {
      {"the same layout", own, true},
      {"the same text laid out again", std::make_shared<const TextLayout>(dark, options), true},
      {"the light colours shown meanwhile",
       std::make_shared<const TextLayout>(coloured(Color::black()), options), false},
      {"its beginning shown meanwhile",
       std::make_shared<const TextLayout>(dark.substring(0, 12), options), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextContent before;
    before.attributedText = dark;
    before.textLayout = c.before;
    TextContent now;
    now.attributedText = dark;
    now.textLayout = own;
    EXPECT_EQ(sameContent(&before, &now), c.alike);
    EXPECT_EQ(contentLooksAlike(&before, &now), c.alike);
  }
}

TEST_F(DamageTest, ChangesOneAfterAnotherEachMarkOnlyTheirOwnRow) {
  auto board = std::make_shared<Board>();
  ViewGraph graph(BoardView{board}, {390, 600}, {});
  drain();
  struct Step {
    std::vector<std::string> rows;
    const char* changed;  // the row to mark
  };
  const Step steps[] = {
      {{"a", "b", "c", "X", "e", "f", "g", "h"}, "row X"},
      {{"a", "b", "c", "d", "e", "f", "g", "h"}, "row d"},
      {{"a", "Y", "c", "d", "e", "f", "g", "h"}, "row Y"},
      {{"a", "Y", "c", "d", "e", "f", "g", "Z"}, "row Z"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.changed);
    board->rows = step.rows;
    drain();
    const GraphDamage& damage = graph.lastDamage();
    ASSERT_FALSE(damage.everything);
    const Rect frame = require(findIdentifier(graph, step.changed), step.changed).frame;
    const Rect marked = areaOf(damage);
    EXPECT_TRUE(marked.insetBy(-0.01, -0.01).contains(frame.insetBy(1, 1)));
    EXPECT_TRUE(frame.insetBy(-2, -2).contains(marked));
  }
  // A value nothing shows marks nothing, and the next change again only its row.
  board->unseen = 1;
  drain();
  EXPECT_TRUE(graph.lastDamage().areas.empty());
  board->rows = {"a", "Y", "c", "d", "W", "f", "g", "Z"};
  drain();
  const Rect frame = require(findIdentifier(graph, "row W"), "row W").frame;
  ASSERT_FALSE(graph.lastDamage().everything);
  EXPECT_TRUE(frame.insetBy(-2, -2).contains(areaOf(graph.lastDamage())));
}

TEST_F(DamageTest, ARowRemovedMarksItsPlaceAndTheRowsThatMovedUp) {
  auto board = std::make_shared<Board>();
  ViewGraph graph(BoardView{board}, {390, 600}, {});
  drain();
  const Rect removed = require(findIdentifier(graph, "row g"), "row g").frame;
  const Rect panel = require(findIdentifier(graph, "panel"), "panel").frame;
  board->rows = {"a", "b", "c", "d", "e", "f", "h"};
  drain();
  const GraphDamage& damage = graph.lastDamage();
  ASSERT_FALSE(damage.everything);
  const Rect marked = areaOf(damage);
  EXPECT_TRUE(marked.insetBy(-0.01, -0.01).contains(removed.unionWith(panel).insetBy(1, 1)));
  EXPECT_GE(marked.minY(), removed.minY() - 2) << "the rows above stay as they were";
}

TEST_F(DamageTest, ANewColourSchemeDrawsEverythingAgain) {
  // The nodes stay the same; the colours they resolve to do not.
  auto board = std::make_shared<Board>();
  ViewGraph graph(BoardView{board}, {390, 600}, {});
  drain();
  board->badge = true;
  drain();
  ASSERT_FALSE(graph.lastDamage().everything);
  graph.setColorScheme(ColorScheme::dark);
  drain();
  EXPECT_TRUE(graph.lastDamage().everything);
}

// A card of three layers on one frame, a fifth of the screen, all recoloured
// by one change.
struct LayeredCard {
  std::shared_ptr<Board> board;
  View body(Context& context) const {
    context.observe(board);
    const double shade = board->badge.value() ? 0.5 : 0.8;
    View card = View(Color::white(shade))
                    .background(View(Color::white(shade - 0.1)))
                    .background(View(Color::white(shade - 0.2)))
                    .frame(390, 120)
                    .accessibilityIdentifier("card");
    return VStack(0, {Text("Title").frame(390, 40), card}).frame(390, 600, Alignment::top());
  }
};

TEST_F(DamageTest, TheLayersOfOneChangedViewCountOnceAgainstTheScreen) {
  auto board = std::make_shared<Board>();
  ViewGraph graph(LayeredCard{board}, {390, 600}, {});
  drain();
  board->badge = true;
  drain();
  const GraphDamage& damage = graph.lastDamage();
  ASSERT_FALSE(damage.everything) << "six areas of a fifth of the screen, all in one place";
  const Rect card = require(findIdentifier(graph, "card"), "card").frame;
  const Rect marked = areaOf(damage);
  EXPECT_TRUE(marked.insetBy(-0.01, -0.01).contains(card.insetBy(1, 1)));
  EXPECT_TRUE(card.insetBy(-2, -2).contains(marked));
}

// A view breathing forever in a corner, and a label far from it.
struct Breathing {
  std::shared_ptr<Board> board;
  View body(Context& context) const {
    context.observe(board);
    auto on = context.state(false);
    return ZStack(Alignment::topLeading(),
                  {View(Color::white()),
                   View(Circle())
                       .frame(40, 40)
                       .scaleEffect(*on ? 1.2 : 1)
                       .animation(Animation::easeInOut(0.5).repeatForever(), *on)
                       .padding(20)
                       .onAppear([on] { on.set(true); }),
                   Text("Seen " + std::to_string(board->unseen.value()))
                       .frame(100, 20)
                       .offset(200, 500)})
        .frame(390, 600);
  }
};

TEST_F(DamageTest, AnAnimationFrameMarksOnlyWhereTheAnimatingViewDraws) {
  auto board = std::make_shared<Board>();
  ViewGraph graph(Breathing{board}, {390, 600}, {});
  int frames = 0;
  graph.setDidUpdate([&frames] { ++frames; });
  MainQueue::shared().advance(1);
  // An update elsewhere marks the label; the frames after it mark the circle.
  board->unseen = 1;
  drain();
  ASSERT_FALSE(graph.lastDamage().everything);
  EXPECT_GT(areaOf(graph.lastDamage()).minY(), 400) << "the label changed";
  frames = 0;
  MainQueue::shared().advance(0.5);
  ASSERT_GT(frames, 20) << "animation frames keep coming";
  const GraphDamage& damage = graph.lastDamage();
  ASSERT_FALSE(damage.everything);
  const Rect marked = areaOf(damage);
  ASSERT_FALSE(marked.isNull());
  // The circle grown by its scale, no more than a little beyond it.
  EXPECT_TRUE(marked.contains(Rect(16, 16, 48, 48)));
  EXPECT_TRUE(Rect(0, 0, 80, 80).contains(marked));
}

TEST_F(DamageTest, AnEndlessAnimationStopsItsFramesOffScreenAndResumesWhenShown) {
  auto board = std::make_shared<Board>();
  ViewGraph graph(Breathing{board}, {390, 600}, {});
  int frames = 0;
  graph.setDidUpdate([&frames] { ++frames; });
  MainQueue::shared().advance(0.2);
  ASSERT_GT(frames, 5);

  graph.setAppeared(false);
  MainQueue::shared().advance(1.0 / 30);
  frames = 0;
  MainQueue::shared().advance(1);
  EXPECT_EQ(frames, 0) << "no frames while off screen";
  EXPECT_FALSE(MainQueue::shared().nextDueTime().has_value()) << "nothing keeps waking";

  graph.setAppeared(true);
  MainQueue::shared().advance(0.5);
  EXPECT_GT(frames, 20) << "the animation goes on once shown";
}

}  // namespace
}  // namespace tz::ui
