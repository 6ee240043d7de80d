// A node drawn as one picture (here: blurred) opens a layer only when its
// subtree paints something, also while it moves in an animation.
#include <memory>
#include <vector>

#include "graphics/canvas.h"
#include "swiftui/drawing.h"
#include "swiftui/representable.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

// Counts the layers opened and the paths filled; everything may be painted.
class CountingCanvas : public Canvas {
 public:
  int layers = 0;
  int fills = 0;

  void save() override { transforms_.push_back(transforms_.back()); }
  void restore() override {
    if (transforms_.size() > 1) transforms_.pop_back();
  }
  void concat(const AffineTransform& t) override {
    transforms_.back() = t.concatenating(transforms_.back());
  }
  AffineTransform transform() const override { return transforms_.back(); }
  void clipToRect(const Rect&) override {}
  void clipToPath(const Path&) override {}
  Rect clipBounds() const override {
    return transforms_.back().inverted().apply(Rect(-1000, -1000, 3000, 3000));
  }
  void setAlpha(double) override {}
  void fillPath(const Path&, const Paint&) override { ++fills; }
  void strokePath(const Path&, const Paint&, const StrokeStyle&) override { ++fills; }
  void drawImage(const tz::Image&, const Rect&, const ImageDrawOptions&) override {}
  void drawText(const AttributedString&, const Rect&, UserInterfaceStyle) override {}
  void drawTextLayout(const TextLayout&, Point, UserInterfaceStyle) override {}
  void beginLayer(const LayerOptions&) override {
    ++layers;
    save();
  }
  void endLayer() override { restore(); }
  void drawBackdropBlur(const Path&, double) override {}

 private:
  std::vector<AffineTransform> transforms_{AffineTransform()};
};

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
    CountingCanvas canvas;
    drawGraph(canvas, graph);
    EXPECT_EQ(canvas.layers, c.layers);
    EXPECT_EQ(canvas.fills, c.layers);
  }
}

}  // namespace
}  // namespace tz::ui
