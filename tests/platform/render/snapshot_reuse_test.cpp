#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "graphics/bitmap.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"
#include "uikit/view.h"

namespace tz::testing {
namespace {

namespace ui = tz::ui;

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);

// Two frames of one size: the first red all over, the second a blue square
// in its middle on nothing.
struct Frames {
  const char* name;
  std::function<Image()> red;
  std::function<Image()> blueSquare;
};

ui::View blueSquareOnNothing() {
  return ui::ZStack({ui::View(Color::clear()), ui::View(kBlue).frame(20, 10)});
}

std::vector<Frames> framesOfEveryKind() {
  const Size size{40, 30};
  auto redGraph = std::make_shared<ui::ViewGraph>(ui::View(kRed), size, EdgeInsets{});
  auto blueGraph = std::make_shared<ui::ViewGraph>(blueSquareOnNothing(), size, EdgeInsets{});
  auto redView = std::make_shared<UIView>(Rect(0, 0, 40, 30));
  redView->setBackgroundColor(kRed);
  auto blueView = std::make_shared<UIView>(Rect(0, 0, 40, 30));
  auto square = std::make_shared<UIView>(Rect(10, 10, 20, 10));
  square->setBackgroundColor(kBlue);
  blueView->addSubview(square);
  return {
      {"graph", [=] { return renderGraphToImage(*redGraph, 2); },
       [=] { return renderGraphToImage(*blueGraph, 2); }},
      {"graph as PNG", [=] { return Image::decode(renderGraphToPNG(*redGraph, 2), 2); },
       [=] { return Image::decode(renderGraphToPNG(*blueGraph, 2), 2); }},
      {"node", [=] { return renderNodeToImage(redGraph->root(), size, 2); },
       [=] { return renderNodeToImage(blueGraph->root(), size, 2); }},
      {"view", [=] { return renderViewToImage(*redView, 2); },
       [=] { return renderViewToImage(*blueView, 2); }},
      {"view as PNG", [=] { return Image::decode(renderViewToPNG(*redView, 2), 2); },
       [=] { return Image::decode(renderViewToPNG(*blueView, 2), 2); }},
  };
}

void expectBlueSquareOnNothing(const Image& image) {
  ASSERT_EQ(image.pixelWidth(), 80);
  ASSERT_EQ(image.pixelHeight(), 60);
  EXPECT_TRUE(colorNear(colorAt(image, 20, 15), kBlue));
  for (const Point corner : {Point{1, 1}, Point{38, 1}, Point{1, 28}, Point{38, 28}}) {
    EXPECT_EQ(image.bitmap()->pixel(static_cast<int>(corner.x * 2), static_cast<int>(corner.y * 2)),
              PixelBGRA{})
        << "nothing left of the frame before, at " << corner.x << ", " << corner.y;
  }
}

bool samePixels(const Image& a, const Image& b) {
  return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
         a.bitmap()->bytes == b.bitmap()->bytes;
}

// Snapshots in a row share one picture while nobody holds it: each shows only
// its own frame, and a picture still held is never drawn over.
TEST_F(RenderTest, SnapshotsInARowShowOnlyTheirOwnFrame) {
  for (const Frames& frames : framesOfEveryKind()) {
    SCOPED_TRACE(frames.name);
    const Image firstRed = frames.red();
    const std::vector<std::uint8_t> redBytes = firstRed.bitmap()->bytes;
    {
      const Image blue = frames.blueSquare();  // the red picture is still held
      expectBlueSquareOnNothing(blue);
      EXPECT_EQ(firstRed.bitmap()->bytes, redBytes) << "a held picture stays as it was drawn";
    }
    // Dropped pictures are drawn into again: the same frame, the same pixels.
    std::optional<Image> red = frames.red();
    EXPECT_TRUE(samePixels(*red, firstRed));
    red.reset();
    expectBlueSquareOnNothing(frames.blueSquare());
    EXPECT_TRUE(samePixels(frames.red(), firstRed));
  }
}

// A picture of another size in between does not disturb either size.
TEST_F(RenderTest, SnapshotsOfTwoSizesInTurnKeepTheirSizes) {
  ui::ViewGraph small(ui::View(kRed), Size{40, 30}, EdgeInsets{});
  ui::ViewGraph large(blueSquareOnNothing(), Size{60, 50}, EdgeInsets{});
  const Image firstSmall = renderGraphToImage(small, 2);
  for (int turn = 0; turn < 3; ++turn) {
    const Image big = renderGraphToImage(large, 2);
    EXPECT_EQ(big.pixelWidth(), 120);
    EXPECT_EQ(big.pixelHeight(), 100);
    EXPECT_TRUE(colorNear(colorAt(big, 30, 25), kBlue));
    EXPECT_EQ(big.bitmap()->pixel(2, 2), PixelBGRA{});
    EXPECT_TRUE(samePixels(renderGraphToImage(small, 2), firstSmall));
  }
}

}  // namespace
}  // namespace tz::testing
