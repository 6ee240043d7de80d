// A node drawn as one picture (here: blurred) opens a layer only when its
// subtree paints something, also while it moves in an animation.
#include <memory>

#include "recording_canvas.h"
#include "swiftui/drawing.h"
#include "swiftui/representable.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// `content` blurred, sliding to and fro for ever.
struct SlidingBlur {
  View content;
  View body(Context& context) const {
    auto on = context.state(false);
    return ZStack({content.blur(12, true)})
        .frame(100, 40)
        .offset(*on ? 30 : 0, 0)
        .animation(Animation::linear(1).repeatForever(), *on)
        .onAppear([on] { on.set(true); });
  }
};

class GroupDrawingTest : public testing::UiTest {};

TEST_F(GroupDrawingTest, ABlurredSubtreeThatPaintsNothingOpensNoLayerWhileItMoves) {
  struct Case {
    const char* name;
    View content;
    int layers;
  };
  const Case cases[] = {
      {"a UIKit view (drawn by its own view)",
       UIViewRepresentable<UIView>([] { return std::make_shared<UIView>(); }), 0},
      {"a hidden colour", View(Color(1, 0, 0)).hidden(), 0},
      {"a colour", View(Color(1, 0, 0)), 1},
      {"a UIKit view over a colour", ZStack({View(Color(1, 0, 0)), UIViewRepresentable<UIView>([] {
                                               return std::make_shared<UIView>();
                                             })}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGraph graph(SlidingBlur{c.content}, {400, 400}, {});
    MainQueue::shared().advance(0.25);
    const Node& blur = require(findType(graph, "blur"), "blur");
    ASSERT_TRUE(blur.isAnimating(MainQueue::shared().now()));
    tz::testing::RecordingCanvas canvas(Rect(-1000, -1000, 3000, 3000));
    drawGraph(canvas, graph);
    EXPECT_EQ(canvas.layers, c.layers);
    EXPECT_EQ(canvas.fills.size(), static_cast<std::size_t>(c.layers));
  }
}

}  // namespace
}  // namespace tz::ui
