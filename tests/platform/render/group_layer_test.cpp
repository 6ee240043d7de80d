// A view drawn as one picture (opacity over subviews, blur) keeps all it
// draws, also what reaches past its own frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "graphics/bitmap.h"
#include "render/node_snapshot.h"
#include "render_fixture.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

tz::Image redSquare(int side) {
  auto bitmap = Bitmap::make(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) bitmap->setPixel(x, y, PixelBGRA{0, 0, 255, 255});
  return tz::Image(bitmap, 1);
}

TEST_F(RenderTest, AGroupKeepsWhatItsContentDrawsPastItsFrame) {
  const Color pink(1, 0.5, 0.5);
  struct Case {
    const char* name;
    std::function<View()> group;
    Point at;  // a point outside the 20 x 20 frame in the middle of the screen
    Color expected;
  };
  const Case cases[] = {
      {"a picture at its own size, larger than its frame",
       [] {
         return VStack(0,
                       {ui::Image(redSquare(60)).frame(20, 20), View(Color::clear()).frame(1, 1)})
             .opacity(0.5);
       },
       {78, 100},
       pink},
      {"a child scaled past its parent",
       [] { return VStack(0, {View(Color(1, 0, 0)).frame(20, 20).scaleEffect(3)}).opacity(0.5); },
       {78, 100},
       pink},
      {"a group scaled past the area around it",
       [] {
         return VStack(0, {View(Color(1, 0, 0)).frame(20, 20), View(Color::clear()).frame(1, 1)})
             .opacity(0.5)
             .scaleEffect(3);
       },
       {75, 100},
       pink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGraph graph(ZStack({View(Color::white()), c.group()}), {200, 200}, {});
    const tz::Image image = renderGraphToImage(graph, 2);
    EXPECT_TRUE(colorNear(colorAt(image, c.at.x, c.at.y), c.expected, 0.06));
    EXPECT_TRUE(colorNear(colorAt(image, 20, 20), Color::white()));
  }
}

}  // namespace
}  // namespace tz::testing
