#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// Keys that keep the value already gathered, as the app's frame keys do.
struct FrameKey {
  using Value = Rect;
  static Value defaultValue() { return {}; }
  static void reduce(Value&, const std::function<Value()>&) {}
};
struct ScrollFrameKey {
  using Value = Rect;
  static Value defaultValue() { return {}; }
  static void reduce(Value&, const std::function<Value()>&) {}
};
// A key that lists every value, to show the order of combination.
struct NamesKey {
  using Value = std::vector<std::string>;
  static Value defaultValue() { return {}; }
  static void reduce(Value& value, const std::function<Value()>& next) {
    for (const std::string& name : next()) value.push_back(name);
  }
};

View named(View view, const std::string& name) { return view.preference<NamesKey>({name}); }

View reportFrame(View view, const std::string& space) {
  return view.background(GeometryReader([space](const GeometryProxy& proxy) {
    return View(Color::clear()).preference<FrameKey>(proxy.frameIn(space));
  }));
}

class PreferenceTest : public testing::UiTest {};

TEST_F(PreferenceTest, ValuesCombineInDrawingOrder) {
  auto seen = std::make_shared<std::vector<std::string>>();
  View tree = VStack({named(Text("a"), "a"),
                      named(Text("b"), "content")
                          .background(named(Text("c"), "background"))
                          .overlay(named(Text("d"), "overlay")),
                      ZStack({named(Text("e"), "back"), named(Text("f"), "front")})})
                  .onPreferenceChange<NamesKey>(
                      [seen](const std::vector<std::string>& names) { *seen = names; });
  ViewGraph graph(tree);
  EXPECT_EQ(*seen,
            (std::vector<std::string>{"a", "background", "content", "overlay", "back", "front"}));
}

TEST_F(PreferenceTest, AViewsOwnValueReplacesItsContentsAndHandlersRunOnlyOnChange) {
  auto calls = std::make_shared<std::vector<std::vector<std::string>>>();
  auto outer = std::make_shared<std::string>("outer");
  struct Screen {
    std::shared_ptr<std::string> outer;
    std::shared_ptr<std::vector<std::vector<std::string>>> calls;
    View body(Context&) const {
      auto sink = calls;
      return named(VStack({named(Text("x"), "inner")}), *outer)
          .onPreferenceChange<NamesKey>(
              [sink](const std::vector<std::string>& names) { sink->push_back(names); });
    }
  };
  ViewGraph graph(Screen{outer, calls});
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_EQ(calls->back(), std::vector<std::string>{"outer"});
  graph.update();
  EXPECT_EQ(calls->size(), 1u) << "same value, no call";
  *outer = "changed";
  graph.update();
  ASSERT_EQ(calls->size(), 2u);
  EXPECT_EQ(calls->back(), std::vector<std::string>{"changed"});
}

// The scroll-state reader: the scroll view's own size through FrameKey from a
// background reader, the content's frame through ScrollFrameKey. Rows inside
// report FrameKey too; the reader must still read the scroll view's size.
struct ScrollStateReader {
  std::shared_ptr<std::vector<Rect>> sizes;
  std::shared_ptr<std::vector<Rect>> contentFrames;
  View body(Context&) const {
    std::vector<View> rows;
    for (int i = 0; i < 20; ++i) {
      rows.push_back(reportFrame(View(Color::white()).frame(std::nullopt, 50).id(i), "row-space"));
    }
    View content = VStack(0, rows).background(GeometryReader([](const GeometryProxy& proxy) {
      return View(Color::clear()).preference<ScrollFrameKey>(proxy.frameIn("scroll-frame-reader"));
    }));
    auto sizeSink = sizes;
    auto frameSink = contentFrames;
    return reportFrame(ScrollView(content).accessibilityIdentifier("scroll"), "never-named")
        .onPreferenceChange<FrameKey>([sizeSink](const Rect& rect) { sizeSink->push_back(rect); })
        .coordinateSpace("scroll-frame-reader")
        .onPreferenceChange<ScrollFrameKey>(
            [frameSink](const Rect& rect) { frameSink->push_back(rect); })
        .padding(EdgeInsets{100, 0, 0, 0});
  }
};

TEST_F(PreferenceTest, ScrollStateReaderReadsTheScrollViewsOwnSizeAndTheContentOffset) {
  auto sizes = std::make_shared<std::vector<Rect>>();
  auto frames = std::make_shared<std::vector<Rect>>();
  ViewGraph graph(ScrollStateReader{sizes, frames}, {390, 844}, {});
  ASSERT_EQ(sizes->size(), 1u);
  // The background reader reports the scroll view's frame in the root space
  // (no space of that name): 390 x 744 below 100 points of padding.
  EXPECT_EQ(sizes->back(), Rect(0, 100, 390, 744));
  ASSERT_EQ(frames->size(), 1u);
  EXPECT_EQ(frames->back(), Rect(0, 0, 390, 1000));

  // Scrolling moves the content: one call with the new origin, none for the size.
  TouchDriver(graph).drag({200, 700}, {200, 500}, 4);
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_EQ(frames->back(), Rect(0, -200, 390, 1000));
  EXPECT_EQ(sizes->size(), 1u);
}

}  // namespace
}  // namespace tz::ui
