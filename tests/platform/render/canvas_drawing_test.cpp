/*
 * Checks that drawing code of three kinds reaches the rendered pixels through the Canvas
 * interface: a UIView subclass that overrides draw, a declarative CanvasView closure, and a node
 * with its own ContentKind. Each case renders to an Image, then samples colours at chosen points
 * and compares them within a tolerance. When TEZMO_SNAPSHOT_DIR is set, the images are also
 * written out as PNGs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "graphics/canvas.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/drawing.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kGreen = Color(0, 1, 0);

// An opaque black bitmap at scale 1, so a tinted draw of it shows the tint colour alone: the probe
// at (5, 5) expects pure green over the red fill.
Image blackSquare(int side) {
  auto bitmap = Bitmap::make(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) bitmap->setPixel(x, y, PixelBGRA{0, 0, 0, 255});
  }
  return Image(bitmap, 1);
}

// Does nothing unless TEZMO_SNAPSHOT_DIR is set, so a normal test run writes no files.
void keepForInspection(const Image& image, const std::string& name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, image.pngData());
  }
}

// A view kind the renderer has never heard of, using each kind of paint.
class GaugeView : public UIView {
 public:
  using UIView::UIView;

  void draw(Canvas& canvas, const Rect& rect) override {
    (void)rect;
    canvas.fillRect(Rect(0, 0, 100, 100), kRed);
    LayerOptions half;
    half.opacity = 0.5;
    // Blue at half opacity over the white background mixes to (0.5, 0.5, 1), the colour the probe
    // at (150, 25) expects.
    canvas.beginLayer(half);
    canvas.fillRect(Rect(100, 0, 100, 50), kBlue);
    canvas.endLayer();
    Gradient ramp;
    ramp.start = {100, 0};
    ramp.end = {200, 0};
    ramp.stops = {{Color::black(), 0}, {Color::white(), 1}};
    // The ramp runs from black at x = 100 to white at x = 200, so the probe at x = 102 sits 2%
    // along it and the probe at x = 198 sits 98% along.
    canvas.fillRect(Rect(100, 50, 100, 50), ramp);
    ImageDrawOptions tint;
    tint.tint = kGreen;
    canvas.drawImage(blackSquare(10), Rect(0, 0, 20, 20), tint);
    LayerOptions cut;
    // A destinationOut layer erases whatever lies beneath the ellipse, the background included, so
    // the probe at (50, 50) expects full transparency rather than red or white.
    cut.blendMode = CanvasBlendMode::destinationOut;
    canvas.beginLayer(cut);
    canvas.fillPath(Path::ellipse(Rect(40, 40, 20, 20)), Color::black());
    canvas.endLayer();
    StrokeStyle line;
    line.lineWidth = 4;
    // save and restore keep the clip on the stroke alone. With a width of 4, the rectangle's
    // bottom edge at y = 100 covers 98 to 102, which lies outside the clip's y < 90, so (50, 99)
    // still shows red; the top edge covers (50, 80).
    canvas.save();
    canvas.clipToRect(Rect(0, 0, 100, 90));
    canvas.strokePath(Path::rect(Rect(10, 80, 80, 20)), kBlue, line);
    canvas.restore();
  }
};

// A declarative content kind of its own: four squares of a checkerboard.
class CheckerContent : public ui::ContentKind<CheckerContent> {
 public:
  // Only the top-left and bottom-right quarters of the node's frame are filled; the other two
  // quarters stay transparent.
  void draw(Canvas& canvas, const ui::Node& node, UserInterfaceStyle) const override {
    const Rect& frame = node.frame;
    const double half = frame.width() / 2;
    canvas.fillRect(Rect(frame.minX(), frame.minY(), half, half), Color::black());
    canvas.fillRect(Rect(frame.minX() + half, frame.minY() + half, half, half), Color::black());
  }
  // Counts any other CheckerContent as the same, since it holds no state to compare.
  bool sameAs(const ui::NodeContent& other) const override { return other.as<CheckerContent>(); }
};

TEST_F(RenderTest, AViewOfItsOwnKindPaintsThroughTheCanvas) {
  auto gauge = std::make_shared<GaugeView>(Rect(0, 0, 200, 100));
  gauge->setBackgroundColor(Color::white());
  const Image image = renderViewToImage(*gauge, 2);
  keepForInspection(image, "custom_view.png");
  struct Probe {
    const char* what;
    Point at;
    Color expected;
  };
  const Probe probes[] = {
      {"fill", {30, 30}, kRed},
      {"tinted image", {5, 5}, kGreen},
      {"layer at half opacity", {150, 25}, Color(0.5, 0.5, 1)},
      {"gradient start", {102, 75}, Color::white(0.02)},
      {"gradient end", {198, 75}, Color::white(0.98)},
      {"cut out", {50, 50}, Color(0, 0, 0, 0)},
      {"stroke", {50, 80}, kBlue},
      {"stroke clipped", {50, 99}, kRed},
  };
  for (const Probe& probe : probes) {
    EXPECT_TRUE(colorNear(colorAt(image, probe.at.x, probe.at.y), probe.expected, 0.04))
        << probe.what;
  }
}

TEST_F(RenderTest, DeclarativeDrawingPaintsThroughTheCanvas) {
  // The 80x40 canvas is centred in a 100x100 graph. Red fills its left half, and the radial glow
  // is centred at (60, 20) with radius 20. The probe at (79, 1) is about 26.9 from that centre,
  // beyond the glow, so it shows white. The probe at (10, -5) lies above the frame, on the
  // background.
  ui::ViewGraph graph(ui::ZStack({ui::View(Color::white()).ignoresSafeArea(),
                                  ui::CanvasView([](Canvas& canvas, const Size& size) {
                                    // Its own coordinates: (0, 0) is the view's corner.
                                    canvas.fillRect(Rect(0, 0, size.width / 2, size.height), kRed);
                                    Gradient glow;
                                    glow.kind = Gradient::Kind::radial;
                                    glow.center = {size.width * 0.75, size.height / 2};
                                    glow.radius = 20;
                                    glow.stops = {{kBlue, 0}, {kBlue.withAlphaComponent(0), 1}};
                                    canvas.fillRect(
                                        Rect(size.width / 2, 0, size.width / 2, size.height), glow);
                                  }).frame(80, 40)}),
                      {100, 100});
  graph.update();
  const Image image = renderGraphToImage(graph, 2);
  keepForInspection(image, "custom_drawing_node.png");
  Rect frame;
  // The canvas's place comes from the laid-out node, so the probes do not depend on how the ZStack
  // centres it.
  ui::forEachNode(*graph.layers().front(), [&](const ui::Node& node) {
    if (node.typeName == "Canvas") frame = node.frame;
  });
  ASSERT_EQ(frame.size, (Size{80, 40}));
  const auto probe = [&](double x, double y) {
    return colorAt(image, frame.minX() + x, frame.minY() + y);
  };
  EXPECT_TRUE(colorNear(probe(10, 20), kRed));
  EXPECT_TRUE(colorNear(probe(60, 20), kBlue, 0.1));  // the glow's centre
  EXPECT_TRUE(colorNear(probe(79, 1), Color::white(), 0.1));
  EXPECT_TRUE(colorNear(probe(10, -5), Color::white()));

  auto checker = std::make_shared<ui::Node>("Checker");
  checker->setContent<CheckerContent>();
  checker->frame = Rect(10, 10, 40, 40);
  // The node is rendered alone in a 60x60 image at scale 1. Its black quarters span 10 to 30 and
  // 30 to 50, which leaves (45, 15) in the empty top-right quarter.
  const Image squares = renderNodeToImage(*checker, {60, 60}, 1);
  EXPECT_TRUE(colorNear(colorAt(squares, 15, 15), Color::black()));
  EXPECT_TRUE(colorNear(colorAt(squares, 45, 45), Color::black()));
  EXPECT_TRUE(colorNear(colorAt(squares, 45, 15), Color(0, 0, 0, 0)));
}

}  // namespace
}  // namespace tz::testing
