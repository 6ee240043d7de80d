/*
 * Renders a hosting controller whose declarative tree holds a full-screen red colour, a bold white
 * title and a UIKit view embedded through a representable, then checks the picture against the
 * laid-out graph. The red reaches past the safe area, the title's frame holds white glyph pixels,
 * and the embedded view's blue fills the centre of the node that hosts it.
 */
#include <gtest/gtest.h>

#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/representable.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

namespace ui = tz::ui;

TEST_F(RenderTest, HostingViewDrawsDeclarativeContentUnderEmbeddedViews) {
  // The factory builds the UIKit view that the hosting controller puts into the graph. Its blue
  // background is what the last check looks for.
  auto embedded = ui::UIViewRepresentable<UIView>([] {
    auto view = std::make_shared<UIView>();
    view->setBackgroundColor(Color(0, 0, 1));
    return view;
  });
  auto controller = std::make_shared<UIHostingController>(ui::ZStack(
      {ui::View(Color(1, 0, 0)).ignoresSafeArea(),
       ui::VStack(
           20, {ui::Text("Hosted").font(Font::boldSystemFont(40)).foregroundColor(Color::white()),
                embedded.frame(80, 80)})}));
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  // Layout runs once, then the main queue is drained, then layout runs again. Anything the first
  // pass queued is applied and laid out before the snapshot is taken.
  window->layoutIfNeeded();
  MainQueue::shared().runUntilIdle();
  window->layoutIfNeeded();

  const Image image = renderViewToImage(*window, 2);
  EXPECT_TRUE(colorNear(colorAt(image, 10, 10), Color(1, 0, 0)));
  // A point near the bottom of the window is still red. This holds only because the background
  // ignores the safe area.
  EXPECT_TRUE(colorNear(colorAt(image, 10, 834), Color(1, 0, 0)));

  const ui::Node* text = ui::findText(controller->graph(), "Hosted");
  ASSERT_NE(text, nullptr);
  int white = 0;
  // The title's frame is sampled in half-point steps, which at scale 2 is one sample per pixel.
  // More than 200 near-white samples means the glyphs were drawn and not covered by the red.
  for (double y = text->frame.minY(); y < text->frame.maxY(); y += 0.5) {
    for (double x = text->frame.minX(); x < text->frame.maxX(); x += 0.5) {
      if (colorNear(colorAt(image, x, y), Color::white(), 0.1)) ++white;
    }
  }
  EXPECT_GT(white, 200);

  // The representable's UIKit view is drawn in its node's frame.
  const ui::Node* hosted = ui::findNode(controller->graph(), [](const ui::Node& node) {
    return node.contentAs<ui::HostedViewContent>() != nullptr;
  });
  ASSERT_NE(hosted, nullptr);
  // The hosted node is found by its content type, not by position. Its frame's centre is where the
  // embedded view should be drawn.
  const Point centre = hosted->frame.center();
  EXPECT_TRUE(colorNear(colorAt(image, centre.x, centre.y), Color(0, 0, 1)));
}

}  // namespace
}  // namespace tz::testing
