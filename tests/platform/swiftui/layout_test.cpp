/*
 * Tests the layout of a SwiftUI-style view library. Each test builds a ViewGraph from a view tree,
 * a screen size and safe-area insets, which lays the tree out into nodes. It then finds nodes by
 * accessibility identifier, type name or predicate and checks their frames, effects or text
 * content. Expected rects assume the fixed text metric, so they can be worked out by hand. Tests
 * that call setTextMeasurer(nullptr) check only bounds and line counts. The last two tests check
 * that measured sizes and text layouts are reused, and that sizes are measured again after
 * invalidation.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_fonts.h"
#include "broken_words.h"
#include "graphics/text_layout.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// Texts below are 8.5 points a character and 17 high (the fixed metric).
View tagged(View view, const std::string& id) { return view.accessibilityIdentifier(id); }
// A solid red colour given a fixed width and height, so unlike a bare colour it does not stretch
// to fill what it is offered.
View box(double width, double height) {
  return View(Color::fromRGB(0xFF0000)).frame(width, height);
}

// One layout expectation: frames pairs an accessibility identifier with the rect its node must
// have in screen coordinates, and safeArea defaults to no insets.
struct LayoutCase {
  std::string name;
  View view;
  std::vector<std::pair<std::string, Rect>> frames;
  EdgeInsets safeArea = {};
};

class LayoutTest : public testing::UiTest {};

// Every case is laid out in a 200 x 100 screen, and the root is centred in it. For example, a
// stack of "ab" (17 wide) and "abcd" (34 wide) with spacing 10 is 34 x 44, so it sits at x
// (200-34)/2 = 83 and y (100-44)/2 = 28. Padding insets run top, leading, bottom, trailing:
// {1,2,3,4} around a 17 x 17 text gives 23 x 21. With a safe area of 10 on top and 20 at the
// bottom, a centred 17-high text lands at 10 + (70-17)/2 = 36.5.
TEST_F(LayoutTest, ParentsProposeChildrenAnswerParentsPlace) {
  const Color red = Color::fromRGB(0xFF0000);
  const std::vector<LayoutCase> cases = {
      {"vertical stack, leading, spacing 10",
       VStack(HorizontalAlignment::leading, 10,
              {tagged(Text("ab"), "a"), tagged(Text("abcd"), "b")}),
       {{"a", Rect(83, 28, 17, 17)}, {"b", Rect(83, 55, 34, 17)}}},
      {"vertical stack, trailing, default spacing 8",
       VStack(HorizontalAlignment::trailing, {tagged(Text("ab"), "a"), tagged(Text("abcd"), "b")}),
       {{"a", Rect(100, 29, 17, 17)}, {"b", Rect(83, 54, 34, 17)}}},
      {"spacer takes what the texts leave",
       HStack(0, {tagged(Text("ab"), "a"), Spacer(), tagged(Text("cd"), "b")}),
       {{"a", Rect(0, 41.5, 17, 17)}, {"b", Rect(183, 41.5, 17, 17)}}},
      {"spacer keeps its minimum length in an ideal-size stack",
       HStack(0, {tagged(Text("ab"), "a"), Spacer(20), tagged(Text("cd"), "b")}).fixedSize(),
       {{"a", Rect(73, 41.5, 17, 17)}, {"b", Rect(110, 41.5, 17, 17)}}},
      {"flexible children share equally",
       HStack(10, {tagged(View(red), "a"), tagged(View(red), "b")}),
       {{"a", Rect(0, 0, 95, 100)}, {"b", Rect(105, 0, 95, 100)}}},
      {"equal priority: equal shares within the frames' limits",
       HStack(0, {tagged(View(red).frame(FlexibleFrame{.minWidth = 20, .maxWidth = 300}), "a"),
                  tagged(View(red).frame(FlexibleFrame{.minWidth = 20, .maxWidth = 300}), "b")}),
       {{"a", Rect(0, 0, 100, 100)}, {"b", Rect(100, 0, 100, 100)}}},
      {"higher layout priority is offered all but the others' minimum",
       HStack(0, {tagged(View(red).frame(FlexibleFrame{.minWidth = 20, .maxWidth = 300}), "a"),
                  tagged(View(red).frame(FlexibleFrame{.minWidth = 20, .maxWidth = 300}), "b")
                      .layoutPriority(1)}),
       {{"a", Rect(0, 0, 20, 100)}, {"b", Rect(20, 0, 180, 100)}}},
      {"fixed frame aligns its content bottom-trailing",
       tagged(tagged(Text("ab"), "a").frame(60, 40, Alignment::bottomTrailing()), "f"),
       {{"f", Rect(70, 30, 60, 40)}, {"a", Rect(113, 53, 17, 17)}}},
      {"maximum width infinity fills, content leading",
       tagged(tagged(Text("ab"), "a")
                  .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()}),
              "f"),
       {{"f", Rect(0, 41.5, 200, 17)}, {"a", Rect(0, 41.5, 17, 17)}}},
      {"minimum height grows a small content",
       tagged(tagged(Text("ab"), "a").frame(FlexibleFrame{.minHeight = 40}), "f"),
       {{"f", Rect(91.5, 30, 17, 40)}, {"a", Rect(91.5, 41.5, 17, 17)}}},
      {"padding per edge",
       tagged(tagged(Text("ab"), "a").padding(EdgeInsets{1, 2, 3, 4}), "p"),
       {{"p", Rect(88.5, 39.5, 23, 21)}, {"a", Rect(90.5, 40.5, 17, 17)}}},
      {"background and overlay take the content's size and their alignment",
       tagged(Text("abcd"), "t")
           .background(tagged(box(10, 10), "back"), Alignment::topLeading())
           .overlay(tagged(box(10, 10), "front"), Alignment::bottomTrailing()),
       {{"t", Rect(83, 41.5, 34, 17)},
        {"back", Rect(83, 41.5, 10, 10)},
        {"front", Rect(107, 48.5, 10, 10)}}},
      {"overlay of a flexible colour is as large as the content",
       tagged(Text("abcd"), "t").overlay(tagged(View(red), "o")),
       {{"o", Rect(83, 41.5, 34, 17)}}},
      {"z-stack: as large as its largest child, children aligned",
       ZStack(Alignment::topLeading(), {tagged(box(50, 30), "a"), tagged(Text("ab"), "b")}),
       {{"a", Rect(75, 35, 50, 30)}, {"b", Rect(75, 35, 17, 17)}}},
      {"z-stack: a child of higher priority sizes the stack, the others fill it",
       ZStack({tagged(View(red), "c"), tagged(Text("ab"), "t").padding(3).layoutPriority(1)}),
       {{"c", Rect(88.5, 38.5, 23, 23)}, {"t", Rect(91.5, 41.5, 17, 17)}}},
      {"offset moves without changing the layout",
       HStack(0, {tagged(Text("ab").offset(10, -5), "a"), tagged(Text("cd"), "b")}),
       {{"a", Rect(83 + 10, 41.5 - 5, 17, 17)}, {"b", Rect(100, 41.5, 17, 17)}}},
      {"text wraps at the offered width",
       tagged(Text("aaaa bbbb cccc"), "t").frame(80, std::nullopt),
       {{"t", Rect(61.5, 33, 77, 34)}}},
      {"a lower offer cuts the text to the whole lines that fit",
       tagged(Text("aaaa bbbb cccc"), "t").frame(80, 20),
       {{"t", Rect(61.5, 41.5, 77, 17)}}},
      {"line limit cuts the wrapped height",
       tagged(Text("aaaa bbbb cccc"), "t").lineLimit(1).frame(80, std::nullopt),
       {{"t", Rect(61.5, 41.5, 77, 17)}}},
      {"divider spans a vertical stack",
       VStack(0, {tagged(Text("abcd"), "t"), tagged(Divider(), "d")}),
       {{"t", Rect(83, 41, 34, 17)}, {"d", Rect(0, 58, 200, 1)}}},
      {"divider in a horizontal stack is a vertical line",
       HStack(0, {tagged(Text("ab"), "t"), tagged(Divider(), "d")}).frame(std::nullopt, 30),
       {{"d", Rect(108, 35, 1, 30)}}},
      {"aspect ratio fit: limited by the width",
       tagged(View(red), "c").aspectRatio(4, ContentMode::fit),
       {{"c", Rect(0, 25, 200, 50)}}},
      {"aspect ratio fill: covers the area",
       tagged(View(red), "c").aspectRatio(1, ContentMode::fill),
       {{"c", Rect(0, -50, 200, 200)}}},
      {"a background ignoring the safe area reaches the screen's edges",
       ZStack({tagged(View(red), "c").ignoresSafeArea(), tagged(Text("ab"), "t")}),
       {{"c", Rect(0, 0, 200, 100)}, {"t", Rect(91.5, 36.5, 17, 17)}},
       EdgeInsets{10, 0, 20, 0}},
      {"content not touching the unsafe edge cannot ignore it",
       VStack(0, {Text("ab"), tagged(View(red), "c").ignoresSafeArea(Edge::top)}),
       {{"c", Rect(0, 27, 200, 53)}},
       EdgeInsets{10, 0, 20, 0}},
      {"safe-area inset at the bottom shrinks the content",
       tagged(View(red), "c").safeAreaInset(Edge::bottom, 5, tagged(Text("ab"), "t")),
       {{"c", Rect(0, 0, 200, 78)}, {"t", Rect(91.5, 83, 17, 17)}}},
      {"safe-area inset on the leading edge shrinks the content from the left",
       tagged(View(red), "c").safeAreaInset(Edge::leading, 5, tagged(Text("ab"), "t")),
       {{"c", Rect(22, 0, 178, 100)}, {"t", Rect(0, 41.5, 17, 17)}}},
      {"safe-area inset on the trailing edge shrinks the content from the right",
       tagged(View(red), "c").safeAreaInset(Edge::trailing, 5, tagged(Text("ab"), "t")),
       {{"c", Rect(0, 0, 178, 100)}, {"t", Rect(183, 41.5, 17, 17)}}},
      {"content under a safe-area inset may extend below it",
       tagged(View(red), "c")
           .ignoresSafeArea()
           .safeAreaInset(Edge::top, 0, tagged(box(200, 30), "bar")),
       {{"c", Rect(0, 0, 200, 100)}, {"bar", Rect(0, 0, 200, 30)}}},
  };
  // A fresh graph per case keeps one case's layout from affecting the next. ASSERT_NE stops the
  // loop before dereferencing a missing node; EXPECT_EQ lets the remaining frames still be
  // compared.
  for (const LayoutCase& c : cases) {
    ViewGraph graph(c.view, {200, 100}, c.safeArea);
    for (const auto& [id, expected] : c.frames) {
      const Node* node = findIdentifier(graph, id);
      ASSERT_NE(node, nullptr) << c.name << ": " << id;
      EXPECT_EQ(node->frame, expected) << c.name << ": " << id;
    }
  }
}

// A component whose body is a half-white colour ignoring the safe area, used to check that a
// component's grown frame is seen by modifiers applied outside it.
struct FullScreenColour {
  View body(Context&) const { return View(Color::white(0.5)).ignoresSafeArea(); }
};

// Each case tags a blue background or overlay "x" and reads its frame. On a 390 x 844 screen with
// insets 47 on top and 34 at the bottom, the safe region is (0, 47, 390, 763). When the content
// ignores only the top edge, the frame runs from 0 to 844 - 34 = 810.
TEST_F(LayoutTest, ModifiersAfterIgnoresSafeAreaTakeTheGrownFrame) {
  const Color red = Color::fromRGB(0xFF0000);
  const Color blue = Color::fromRGB(0x0000FF);
  struct Case {
    const char* name;
    View view;
    Rect expected;
  };
  // The whole screen, the frame expected when the content beneath the modifier ignores every edge.
  const Rect screen(0, 0, 390, 844);
  const std::vector<Case> cases{
      {"background", View(red).ignoresSafeArea().background(tagged(View(blue), "x")), screen},
      {"overlay", View(red).ignoresSafeArea().overlay(tagged(View(blue), "x")), screen},
      {"effect then background",
       View(red).ignoresSafeArea().opacity(0.5).background(tagged(View(blue), "x")), screen},
      {"a component that ignores it", View(FullScreenColour{}).background(tagged(View(blue), "x")),
       screen},
      {"top only", View(red).ignoresSafeArea(Edge::top).background(tagged(View(blue), "x")),
       Rect(0, 0, 390, 810)},
      {"the background's own content stays in the safe area",
       View(red).background(tagged(View(blue), "x")), Rect(0, 47, 390, 763)},
  };
  for (const Case& c : cases) {
    ViewGraph graph(c.view, {390, 844}, {47, 0, 34, 0});
    EXPECT_EQ(require(findIdentifier(graph, "x"), c.name).frame, c.expected) << c.name;
  }
}

// A 20-high bar takes the top of a 100-high screen, so the scroll view gets the remaining 80. Its
// ten 30-high rows stack to 300 points, more than the 80 shown, which is why clipping and hit
// testing are checked.
TEST_F(LayoutTest, ScrollContentIsOfferedUnlimitedLengthAndClipped) {
  std::vector<View> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(tagged(box(50, 30), "row" + std::to_string(i)));
  ViewGraph graph(
      VStack(0, {tagged(box(200, 20), "top"), tagged(ScrollView(VStack(0, rows)), "scroll")}),
      {200, 100}, {});
  const Node& scroll = require(findIdentifier(graph, "scroll"), "scroll");
  EXPECT_EQ(scroll.frame, Rect(0, 20, 200, 80));
  EXPECT_TRUE(scroll.effects.clipsToBounds);
  // Content narrower than the scroll view is centred across it.
  EXPECT_EQ(require(findIdentifier(graph, "row0"), "row").frame, Rect(75, 20, 50, 30));
  // The last row is at 20 + 9 * 30 = 290, well below the visible area: its position is unchanged
  // by clipping.
  EXPECT_EQ(require(findIdentifier(graph, "row9"), "row").frame, Rect(75, 290, 50, 30));
  // Touches outside the scroll view's area do not reach rows under it.
  ASSERT_NE(graph.hitTest({100, 10}), nullptr);
  // The hit node's parent is compared with the tagged node, so the hit itself lands on the box
  // that the identifier wraps.
  EXPECT_EQ(graph.hitTest({100, 10})->parent, findIdentifier(graph, "top"));
  // The point is below the 100-high screen and the scroll view's bottom edge, yet within the span
  // the rows cover, so a hit here would have to come from clipped content.
  EXPECT_EQ(graph.hitTest({10, 150}), nullptr);
}

// The reader follows a 30-high box in a 200 x 100 stack and is padded by 10. It is therefore
// offered 180 x 50 at global (10, 40), and sits at (10, 10) in the "card" space named on the
// padded view. The shared vector survives the closure being copied into the view, and its size of
// 3 shows the closure ran exactly once.
TEST_F(LayoutTest, GeometryReaderTakesTheOfferAndReportsFramesInNamedSpaces) {
  auto seen = std::make_shared<std::vector<Rect>>();
  View reader = GeometryReader([seen](const GeometryProxy& proxy) {
    seen->push_back(proxy.frameInLocal());
    seen->push_back(proxy.frameInGlobal());
    seen->push_back(proxy.frameIn("card"));
    return tagged(Text("ab"), "t");
  });
  ViewGraph graph(VStack(0, {box(200, 30), reader.padding(10).coordinateSpace("card")}), {200, 100},
                  {});
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ((*seen)[0], Rect(0, 0, 180, 50));
  EXPECT_EQ((*seen)[1], Rect(10, 40, 180, 50));
  EXPECT_EQ((*seen)[2], Rect(10, 10, 180, 50));
  // The content sits at the reader's top-leading corner.
  EXPECT_EQ(require(findIdentifier(graph, "t"), "text").frame, Rect(10, 40, 17, 17));
  EXPECT_EQ(require(findIdentifier(graph, "t"), "text").frameIn("card"), Rect(10, 10, 17, 17));
}

TEST_F(LayoutTest, ImagesKeepTheirSizeUnlessResizable) {
  // The provider is only installed around the graph's construction, so layout must resolve the
  // image while the graph is built; it is cleared again so that later tests see no provider.
  std::shared_ptr<const Bitmap> bitmap = Bitmap::make(40, 20);
  setImageProvider([bitmap](const std::string& name) -> std::optional<tz::Image> {
    if (name == "logo") return tz::Image(bitmap, 2);
    return std::nullopt;
  });
  ViewGraph graph(
      VStack(0, {tagged(Image("logo"), "fixed"),
                 tagged(Image("logo").resizable().frame(100, 30), "sized"),
                 tagged(Image("logo").resizable().scaledToFit().frame(100, 30), "fit"),
                 tagged(Image::systemName("star").font(Font::systemFont(20)), "symbol")}),
      {200, 200}, {});
  setImageProvider(nullptr);
  // 40 x 20 pixels at scale 2: 20 x 10 points.
  EXPECT_EQ(require(findIdentifier(graph, "fixed"), "fixed").frame.size, (Size{20, 10}));
  EXPECT_EQ(require(findIdentifier(graph, "sized"), "sized").children.front()->frame.size,
            (Size{100, 30}));
  // The first child of the tagged node is followed twice to reach the image itself. A 2:1 image
  // fitted into 100 x 30 is limited by the height, giving 60 x 30.
  const Node& fit =
      *require(findIdentifier(graph, "fit"), "fit").children.front()->children.front();
  EXPECT_EQ(fit.frame.size, (Size{60, 30}));
  EXPECT_EQ(fit.typeName, "Image");
  // A symbol is one line of its font high and as wide.
  EXPECT_EQ(require(findIdentifier(graph, "symbol"), "symbol").frame.size, (Size{20, 20}));
  EXPECT_EQ(imageNameOf(require(findIdentifier(graph, "symbol"), "symbol")), "star");
}

// With the fixed metric "aaaa bbbb cccc" is 119 points wide on one line at
// 17 points: 80 points of room take 80/119 of the font.
TEST_F(LayoutTest, TextShrinksToTheLargestSizeThatFitsDownToItsMinimumScale) {
  // Each case gives the expected textScale, matched within 0.002, and the frame size. The frame
  // size is the scaled line height times the lines, rounded up to whole points, e.g. 17 * 80/119 =
  // 11.4, answered as 12.
  struct Case {
    std::string name;
    View view;
    double scale;
    Size size;
  };
  const std::string words = "aaaa bbbb cccc";
  const double fitted = 80.0 / 119;
  // In the two-line case the longest line is still "aaaa bbbb cccc", so the scale is the same
  // 80/119, and two lines of 11.4 give 23. With a minimum of 0.8 the text cannot fit and is cut at
  // 0.8 scale, 14 high.
  const std::vector<Case> cases{
      {"one line: shrinks instead of wrapping",
       Text(words).lineLimit(1).minimumScaleFactor(0.5),
       fitted,
       {80, 12}},
      {"two lines: wraps first, then shrinks",
       Text(words + " dddd eeee").lineLimit(2).minimumScaleFactor(0.5),
       fitted,
       {80, 23}},
      {"a low offer: shrinks instead of losing lines",
       Text(words).minimumScaleFactor(0.5).frame(std::nullopt, 20),
       fitted,
       {80, 12}},
      {"at its minimum it is cut", Text(words).lineLimit(1).minimumScaleFactor(0.8), 0.8, {68, 14}},
      {"text that fits keeps its size",
       Text("aaaa").lineLimit(1).minimumScaleFactor(0.5),
       1,
       {34, 17}},
      {"without a factor the text is cut", Text(words).lineLimit(1), 1, {77, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is wrapped in an 80-wide frame here, so the case views need only add their line
    // limits, factors or heights.
    ViewGraph graph(c.view.frame(80, std::nullopt), {200, 100}, {});
    const Node& text = require(findType(graph, "Text"), "text");
    EXPECT_NEAR(contentOf<TextContent>(text).textScale, c.scale, 0.002);
    EXPECT_EQ(text.frame.size, c.size);
  }
}

// With real fonts a text that may shrink keeps its words whole while a
// smaller font lets it: a word wider than the room shrinks onto its line
// rather than breaking across two; words that fit still wrap between them.
TEST_F(LayoutTest, WithRealFontsAShrinkingTextKeepsItsWordsWhole) {
  // Clears the fixed measurer so the real fonts installed by the scope below measure the text. The
  // scope stays alive for the whole loop.
  setTextMeasurer(nullptr);
  tz::testing::AppFontsScope fonts;
  struct Case {
    std::string text;
    bool shrinks;
    std::size_t lines;
  };
  // "Appearance" is one word wider than 66 points, so it must shrink onto one line. "Privacy
  // Policy" can break between its words, so it keeps full size on two lines.
  for (const Case& c : {Case{"Appearance", true, 1}, Case{"Privacy Policy", false, 2}}) {
    SCOPED_TRACE(c.text);
    ViewGraph graph(Text(c.text)
                        .font(Font::systemFont(17))
                        .lineLimit(2)
                        .minimumScaleFactor(0.1)
                        .frame(66, std::nullopt),
                    {200, 100}, {});
    const Node& text = require(findType(graph, "Text"), "text");
    const double scale = contentOf<TextContent>(text).textScale;
    EXPECT_EQ(scale < 1, c.shrinks) << scale;
    EXPECT_EQ(tz::testing::wordsBrokenAcrossLines(graph), std::vector<std::string>{});
    // Lays the text out again at the chosen scale and the frame's width, and checks that the line
    // count matches the expected one.
    TextAttributes attributes;
    attributes.font = Font::systemFont(17 * scale);
    TextLayoutOptions options;
    options.width = text.frame.width();
    EXPECT_EQ(TextLayout(AttributedString(c.text, attributes), options).lines().size(), c.lines);
  }
}

// Lines laid out by real fonts are rounded up to whole points, so they
// measure a little taller than the font's line height: here by 0.6 points in
// 17.
class RoundedLinesMeasurer : public FixedTextMeasurer {
 public:
  // Takes the fixed metrics and lowers the leading by an amount in proportion to the point size:
  // 0.6 at 17 points, 0.3 at 8.5.
  FontMetrics metrics(const Font& font) const override {
    FontMetrics metrics = FixedTextMeasurer::metrics(font);
    metrics.leading -= 0.6 / 17 * font.pointSize;
    return metrics;
  }
};

// What a Text draws when its frame or its line limit holds fewer lines than
// it needs: the last line shown ends with an ellipsis; the text itself stays.
TEST_F(LayoutTest, TextCutByItsFrameOrLineLimitEndsWithAnEllipsis) {
  struct Case {
    std::string name;
    View view;
    std::string source;
    std::string shown;
  };
  // At 80 points a line holds 9 characters of 8.5 points, and the cases' expected strings follow
  // from that: "aaaa bbb" plus the ellipsis.
  const std::string words = "aaaa bbbb cccc";     // two lines at 80 points
  const std::string five = words + " dddd eeee";  // three lines at 80 points
  std::string many;                               // a thousand lines at 80 points
  while (many.size() < 10'000) many += "aaaa aaaa ";
  const std::vector<Case> cases{
      {"room for every line: shown whole", Text(words).frame(80, 40), words, words},
      {"a line limit holding every line: shown whole",
       Text(words).lineLimit(2).frame(80, std::nullopt), words, words},
      {"a frame one line high", Text(words).frame(80, 20), words, "aaaa bbb\u2026"},
      {"a frame lower than a line still shows one", Text(words).frame(80, 5), words,
       "aaaa bbb\u2026"},
      {"a frame two lines high for three", Text(five).frame(80, 40), five,
       "aaaa bbbb cccc dd\u2026"},
      {"a line break past the frame: the frame widens for the ellipsis",
       Text("Welcome to\nTezmo").frame(200, 20), "Welcome to\nTezmo", "Welcome to\u2026"},
      {"the line limit alone keeps the width of the lines", Text("ab cd\nef").lineLimit(1),
       "ab cd\nef", "ab c\u2026"},
      {"the line limit cuts first", Text(five).lineLimit(2).frame(80, std::nullopt), five,
       "aaaa bbbb cccc dd\u2026"},
      {"the frame cuts below the line limit", Text(five).lineLimit(2).frame(80, 20), five,
       "aaaa bbb\u2026"},
      {"a long text cut by its line limit", Text(many).lineLimit(2).frame(80, std::nullopt), many,
       "aaaa aaaa aaaa aa\u2026"},
      {"one line too long for its width", Text(words).lineLimit(1).frame(80, std::nullopt), words,
       "aaaa bbb\u2026"},
      {"a text that shrinks to fit is not cut", Text(words).minimumScaleFactor(0.5).frame(80, 20),
       words, words},
  };
  // Every case runs under both measurers. The measurer set here stays installed while the inner
  // loop runs.
  const std::vector<std::pair<std::string, std::shared_ptr<const TextMeasurer>>> measurers{
      {"lines as high as the font's", std::make_shared<FixedTextMeasurer>()},
      {"lines taller than the font's", std::make_shared<RoundedLinesMeasurer>()},
  };
  for (const auto& [measurerName, measurer] : measurers) {
    setTextMeasurer(measurer);
    for (const Case& c : cases) {
      SCOPED_TRACE(measurerName + ": " + c.name);
      ViewGraph graph(c.view, {200, 100}, {});
      const Node& text = require(findType(graph, "Text"), "text");
      EXPECT_EQ(shownTextOf(text), c.shown);
      EXPECT_EQ(textOf(text), c.source);
      // What is shown fits the frame it is drawn in.
      const TextContent& content = contentOf<TextContent>(text);
      TextAttributes attributes;
      attributes.font = content.font.withSize(content.font.pointSize * content.textScale);
      // Measures the shown string at the scaled font and the node's width. The width must fit
      // exactly, while the height may exceed the frame by up to one point.
      const Size shown =
          textMeasurer()->measure(AttributedString(c.shown, attributes), text.frame.width());
      EXPECT_LE(shown.width, text.frame.width());
      EXPECT_LE(shown.height, text.frame.height() + 1);
    }
  }
}

TEST_F(LayoutTest, TextWrapsWithRealFonts) {
  // Uses real fonts, so only bounds are checked. The fixed-size text stays on one line, and its
  // height serves as the line height for the others.
  setTextMeasurer(nullptr);
  const std::string words = "The quick brown fox jumps over the lazy dog again and again";
  ViewGraph graph(VStack(0, {tagged(Text(words), "free").fixedSize(),
                             tagged(Text(words), "wrapped").frame(120, std::nullopt),
                             tagged(Text(words).lineLimit(2), "limited").frame(120, std::nullopt)}),
                  {390, 844}, {});
  const Node& free = require(findIdentifier(graph, "free"), "free");
  const Node& wrapped = require(findIdentifier(graph, "wrapped"), "wrapped");
  const Node& limited = require(findIdentifier(graph, "limited"), "limited");
  EXPECT_GT(free.frame.width(), 300);
  EXPECT_LE(wrapped.frame.width(), 120);
  const double line = free.frame.height();
  // At least three lines are expected, with one point of slack for line heights that do not add
  // exactly.
  EXPECT_GE(wrapped.frame.height(), 3 * line - 1) << "several lines at 120 points";
  EXPECT_NEAR(limited.frame.height(), 2 * line, 2);
}

TEST_F(LayoutTest, MaskSitsAtItsAlignmentAndLeavesTheLayoutAlone) {
  // The masked box is 40 x 20 next to a text, in a 200 x 100 screen.
  const Rect boxFrame(71.5, 40, 40, 20);
  struct Case {
    std::string name;
    std::function<View(View)> mask;
    Rect maskFrame;
  };
  // The hole's destinationOut blend mode must stay on the mask node; the masked node keeps the
  // normal mode.
  const auto hole = [] { return box(10, 10).blendMode(BlendMode::destinationOut); };
  const std::vector<Case> cases = {
      {"without an alignment: centred", [&](View v) { return v.mask(hole()); },
       Rect(86.5, 45, 10, 10)},
      {"top leading", [&](View v) { return v.mask(Alignment::topLeading(), hole()); },
       Rect(71.5, 40, 10, 10)},
      {"bottom trailing", [&](View v) { return v.mask(Alignment::bottomTrailing(), hole()); },
       Rect(101.5, 50, 10, 10)},
      {"trailing", [&](View v) { return v.mask(Alignment::trailing(), hole()); },
       Rect(101.5, 45, 10, 10)},
  };
  for (const Case& c : cases) {
    ViewGraph graph(HStack(0, {c.mask(tagged(box(40, 20), "box")), tagged(Text("ab"), "next")}),
                    {200, 100}, {});
    // Runs an update on the built graph before frames are read, so each check sees the graph after
    // an update pass.
    graph.update();
    EXPECT_EQ(require(findIdentifier(graph, "box"), "box").frame, boxFrame) << c.name;
    EXPECT_EQ(require(findIdentifier(graph, "next"), "next").frame, Rect(111.5, 41.5, 17, 17))
        << c.name;
    // The masked node is found by its mask effect rather than by identifier, and its frame must be
    // the box's own.
    const Node* masked =
        findNode(graph, [](const Node& node) { return node.effects.mask != nullptr; });
    ASSERT_NE(masked, nullptr) << c.name;
    EXPECT_EQ(masked->frame, boxFrame) << c.name;
    EXPECT_EQ(masked->effects.blendMode, BlendMode::normal) << c.name;
    EXPECT_EQ(masked->effects.mask->frame, c.maskFrame) << c.name;
    EXPECT_EQ(masked->effects.mask->effects.blendMode, BlendMode::destinationOut) << c.name;
  }
}

// A node whose height the test changes, counting its measurements.
class ChangingNode : public Node {
 public:
  // Set by the test between measurements; invalidateSize must be called after changing it for a
  // cached size to be dropped.
  double height = 10;
  int measured = 0;

 protected:
  // Answers the proposed width, or 0 when none is proposed, with the current height, and counts
  // every call.
  Size computeSize(const ProposedSize& proposal) override {
    ++measured;
    return {proposal.width.value_or(0), height};
  }
};

TEST(NodeSizeCacheTest, AnInvalidatedNodeNeverAnswersWithAnOldSize) {
  // Whatever number of proposals were measured before the change, every
  // later answer is the new size.
  for (int before = 1; before <= 5; ++before) {
    ChangingNode node;
    // Measures `before` distinct proposals, widths 0 to before-1, so the cache holds entries for
    // several sizes before the change.
    for (int i = 0; i < before; ++i) node.sizeThatFits({double(i), std::nullopt});
    node.height = 20;
    node.invalidateSize();
    for (int repeat = 0; repeat < 3; ++repeat) {
      // Proposals 0 and 1 may both be cached from before the change; each must still report the
      // new height of 20.
      EXPECT_EQ(node.sizeThatFits({0.0, std::nullopt}).height, 20) << before;
      EXPECT_EQ(node.sizeThatFits({1.0, std::nullopt}).height, 20) << before;
    }
    // Measured once each after the change, then answered from the cache.
    EXPECT_EQ(node.measured, before + 2) << before;
  }
}

// A table of more cells than the layout cache held by count, each laid out
// at its own width: an update that changes nothing in the cells finds every
// cell's layout again instead of laying it out anew.
TEST_F(LayoutTest, TableCellsKeepTheirLayoutsThroughAnUpdateThatChangesNothing) {
  struct Table {
    View body(Context&) const {
      // 400 rows of three texts each, every text as long as its row number makes it, so cells
      // differ in width.
      return ScrollView(VStack({ForEach(400, [](int row) {
        const std::string n = std::to_string(row);
        return HStack({Text(AttributedString("row " + n)), Text(AttributedString("item " + n)),
                       Text(AttributedString("a note for row " + n))});
      })}));
    }
  };
  ViewGraph graph(Table{}, {390, 844});
  // Collects the address of every text node's layout in traversal order. Equal addresses at the
  // same index before and after mean the layout object was kept.
  const auto layouts = [&] {
    std::vector<const TextLayout*> shown;
    forEachNode(graph.root(), [&](const Node& node) {
      if (const auto* text = node.contentAs<TextContent>(); text && text->textLayout)
        shown.push_back(text->textLayout.get());
    });
    return shown;
  };
  const std::vector<const TextLayout*> before = layouts();
  // 400 rows times 3 texts; checking this first keeps the comparison below from passing on an
  // empty tree.
  ASSERT_EQ(before.size(), 1200u);
  graph.setNeedsUpdate();
  // Asks for an update and then lets pending work run, so the second collection sees the graph
  // after the update.
  drain();
  const std::vector<const TextLayout*> after = layouts();
  ASSERT_EQ(after.size(), before.size());
  std::size_t remade = 0;
  // Counts positions whose layout object changed; any non-zero count means some cell was laid out
  // again.
  for (std::size_t i = 0; i < after.size(); ++i) remade += after[i] != before[i];
  EXPECT_EQ(remade, 0u) << "of " << after.size() << " cells";
}

}  // namespace
}  // namespace tz::ui
