/*
 * Tests LayerWrapperView, a view that hosts a CALayer as a sublayer of its own layer. At each
 * layout pass it places the layer by two flags, fill and centre, then calls onLayout. The view
 * takes the layer's frame when created and does not take user interaction.
 */
#include "utils/uikit/layer_wrapper_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::expectRect;

// A CALayer subclass, so the test can check that wrapped() returns the typed layer the view was
// made with.
class NamedLayer : public CALayer {};

TEST(LayerWrapperViewTest, CreationTakesTheLayersFrameAndHostsIt) {
  auto layer = std::make_shared<NamedLayer>();
  layer->setFrame({10, 20, 30, 40});
  auto view = std::make_shared<LayerWrapperView<NamedLayer>>(layer, true, true);
  expectRect(view->frame(), {10, 20, 30, 40}, "frame");
  EXPECT_EQ(layer->superlayer().get(), &view->layer());
  EXPECT_FALSE(view->isUserInteractionEnabled());
  EXPECT_EQ(view->wrapped(), layer);
  EXPECT_FALSE(view->onLayout);
}

TEST(LayerWrapperViewTest, LayoutPassesPlaceTheLayerByTheFlags) {
  struct Case {
    const char* name;
    bool fills;
    bool centers;
    Rect expected;  // the layer's frame after the view becomes 200 x 100
  };
  // Filling wins over centring. Centring alone keeps 30 x 40 and places it at ((200 - 30) / 2,
  // (100 - 40) / 2) = (85, 30). With neither flag, the layer keeps the frame it had at layout, (5,
  // 5).
  const Case cases[] = {
      {"fills and centres", true, true, {0, 0, 200, 100}},
      {"fills", true, false, {0, 0, 200, 100}},
      {"centres keeping its size", false, true, {85, 30, 30, 40}},
      {"neither", false, false, {5, 5, 30, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = std::make_shared<CALayer>();
    layer->setFrame({0, 0, 30, 40});
    auto view = std::make_shared<LayerWrapperView<>>(layer, c.fills, c.centers);
    // Moved after creation, so the 'neither' case shows that layout leaves the layer where it is.
    layer->setFrame({5, 5, 30, 40});
    std::vector<Rect> seen;
    view->onLayout = [&](LayerWrapperView<>& wrapper) {
      seen.push_back(wrapper.wrapped()->frame());
    };
    view->setFrame({0, 0, 200, 100});
    view->layoutIfNeeded();
    expectRect(layer->frame(), c.expected, "layer");
    // onLayout runs last, after the layer was placed.
    ASSERT_FALSE(seen.empty());
    expectRect(seen.back(), c.expected, "seen by onLayout");
  }
}

}  // namespace
}  // namespace tz
