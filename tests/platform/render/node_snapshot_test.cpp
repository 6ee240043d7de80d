/*
 * Renders declarative view graphs to images and checks pixels at the frames the graph laid out.
 * The cases cover shapes, text, symbols from a named-image resolver, effects such as opacity,
 * masks, clips and destination-out blending, blur and gradients, controls under both colour
 * schemes, shrunk text, and the errors thrown for bad sizes. Tests that install a resolver record
 * every request it receives. The fixture's TearDown removes the resolver, so no test's closure
 * outlives its captured locals.
 */
#include "render/node_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "render/named_images.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

namespace ui = tz::ui;

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kGreen = Color(0, 1, 0);
const Color kWhite = Color::white();

// An opaque black square of `side` pixels, as a resolver might draw a symbol.
Image blackSquare(int side) {
  // Each pixel is set to opaque black. The renderer's tinting is checked against this known
  // colour.
  auto bitmap = Bitmap::make(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) bitmap->setPixel(x, y, PixelBGRA{0, 0, 0, 255});
  }
  return Image(bitmap, 1);
}

class NodeRenderTest : public RenderTest {
 protected:
  void TearDown() override {
    // The resolver closures capture test-local vectors by reference. Clearing the resolver keeps a
    // later render from calling into a finished test's stack.
    setNamedImageResolver(nullptr);
    RenderTest::TearDown();
  }

  // A 100 x 100 white screen holding `content` in its middle.
  static ui::View onWhite(ui::View content) {
    return ui::ZStack({ui::View(kWhite), std::move(content)});
  }
};

Point centreOf(const ui::Node& node) { return node.frame.center(); }

TEST_F(NodeRenderTest, ScreenShowsShapesTextAndSymbol) {
  std::vector<NamedImageRequest> requests;
  // Every request is recorded. Only "star" resolves; any other name gets nullopt, which is how the
  // "missing" symbol is exercised.
  setNamedImageResolver([&](const NamedImageRequest& request) -> std::optional<Image> {
    requests.push_back(request);
    if (request.name != "star") return std::nullopt;
    return blackSquare(24);
  });
  ui::ViewGraph graph(ui::ZStack(
      {ui::View(kWhite).ignoresSafeArea(),
       ui::VStack(
           24,
           {ui::HStack(
                20,
                {ui::RoundedRectangle(20).fill(kRed).frame(140, 140).accessibilityIdentifier("red"),
                 ui::RoundedRectangle(20).fill(kBlue).frame(140, 140).accessibilityIdentifier(
                     "blue")}),
            ui::Text("Hello, Tezmo").font(Font::boldSystemFont(32)),
            ui::Image::systemName("star")
                .foregroundColor(kGreen)
                .frame(40, 40)
                .accessibilityIdentifier("star"),
            ui::Image::systemName("missing").frame(40, 40)})}));
  graph.update();
  const Data png = renderGraphToPNG(graph, 2);
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / "declarative_screen.png", png);
  }
  const Image image = Image::decode(png, 2);
  // The graph was made without a size, and 780 pixels at scale 2 shows its default screen is 390
  // points wide.
  ASSERT_EQ(image.pixelWidth(), 780);

  const ui::Node& red = *ui::findIdentifier(graph, "red");
  const ui::Node& blue = *ui::findIdentifier(graph, "blue");
  EXPECT_TRUE(colorNear(colorAt(image, centreOf(red).x, centreOf(red).y), kRed));
  EXPECT_TRUE(colorNear(colorAt(image, centreOf(blue).x, centreOf(blue).y), kBlue));
  // Rounded corners leave the white background.
  EXPECT_TRUE(colorNear(colorAt(image, red.frame.minX() + 1, red.frame.minY() + 1), kWhite));
  EXPECT_TRUE(colorNear(colorAt(image, blue.frame.maxX() - 1, blue.frame.maxY() - 1), kWhite));
  EXPECT_TRUE(colorNear(colorAt(image, 2, 2), kWhite));

  const ui::Node& text = *ui::findText(graph, "Hello, Tezmo");
  EXPECT_GT(darkPixels(image, text.frame), 400);
  // A strip starting two points below the text must hold no dark pixels, so the glyphs stay inside
  // the laid-out frame.
  EXPECT_EQ(darkPixels(image, {0, text.frame.maxY() + 2, 390, 20}), 0);

  // The symbol is drawn in its foreground colour, scaled into its frame.
  const ui::Node* star = ui::findAllNodes(graph, [](const ui::Node& n) {
                           return ui::imageNameOf(n) == "star";
                         }).front();
  // The resolver returns black, so green at the centre shows the renderer applies the foreground
  // colour to a symbol itself.
  EXPECT_TRUE(colorNear(colorAt(image, centreOf(*star).x, centreOf(*star).y), kGreen));
  // Exactly two requests means each named image is asked for once per render, in tree order.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].name, "star");
  EXPECT_TRUE(requests[0].isSymbol);
  // The request carries the render scale of 2 and the foreground colour as its tint.
  EXPECT_EQ(requests[0].scale, 2);
  EXPECT_TRUE(colorNear(requests[0].tint, kGreen));
  // A symbol the resolver does not know leaves its room empty.
  const ui::Node* missing = ui::findAllNodes(graph, [](const ui::Node& n) {
                              return ui::imageNameOf(n) == "missing";
                            }).front();
  // The unresolved symbol's 40 x 40 frame keeps its layout room but draws nothing over the white.
  EXPECT_TRUE(colorNear(colorAt(image, centreOf(*missing).x, centreOf(*missing).y), kWhite));
}

// A symbol is asked for at the weight of its font (regular without one); a
// picture that is not a symbol always at the regular weight.
TEST_F(NodeRenderTest, SymbolsAreAskedForAtTheWeightOfTheirFont) {
  std::vector<NamedImageRequest> requests;
  setNamedImageResolver([&](const NamedImageRequest& request) -> std::optional<Image> {
    requests.push_back(request);
    // Every name resolves here, so each of the four images makes one request.
    return blackSquare(24);
  });
  ui::ViewGraph graph(ui::VStack(
      8,
      {ui::Image::systemName("plain").frame(30, 30),
       ui::Image::systemName("black").font(Font::systemFont(15, FontWeight::black)).frame(30, 30),
       ui::Image::systemName("light").font(Font::systemFont(15, FontWeight::light)).frame(30, 30),
       ui::Image("asset")
           .resizable()
           .font(Font::systemFont(15, FontWeight::heavy))
           .frame(30, 30)}));
  graph.update();
  (void)renderGraphToPNG(graph, 2);
  const std::vector<std::pair<std::string, FontWeight>> expected = {{"plain", FontWeight::regular},
                                                                    {"black", FontWeight::black},
                                                                    {"light", FontWeight::light},
                                                                    {"asset", FontWeight::regular}};
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(requests[i].name, expected[i].first);
    // The "asset" image is not a symbol, so its heavy font is ignored and it is asked for at the
    // regular weight.
    EXPECT_EQ(requests[i].weight, expected[i].second) << expected[i].first;
  }
}

TEST_F(NodeRenderTest, EffectsOnARedSquare) {
  struct Case {
    const char* name;
    std::function<ui::View(ui::View)> effect;
    Color centre;
    Color corner;  // just inside the square's top-left corner
  };
  // A 40 x 40 square in the middle of the 100 x 100 screen spans 30 to 70 on each axis. The sample
  // points are the centre (50, 50), a point just inside the corner (31, 31) and (5, 5) outside the
  // square. For "scale", half size spans 40 to 60, so the corner sample is white.
  const Case cases[] = {
      {"plain", [](ui::View v) { return v; }, kRed, kRed},
      {"opacity", [](ui::View v) { return v.opacity(0.5); }, Color(1, 0.5, 0.5),
       Color(1, 0.5, 0.5)},
      {"hidden", [](ui::View v) { return v.hidden(); }, kWhite, kWhite},
      {"clip circle", [](ui::View v) { return v.clipShape(ui::Circle()); }, kRed, kWhite},
      {"corner radius", [](ui::View v) { return v.cornerRadius(10); }, kRed, kWhite},
      {"scale", [](ui::View v) { return v.scaleEffect(0.5); }, kRed, kWhite},
      {"mask", [](ui::View v) { return v.mask(ui::Circle().fill(kBlue)); }, kRed, kWhite},
      {"group opacity",
       [](ui::View v) {
         // The group is drawn as one picture, then made half transparent. The red hides the blue
         // beneath it, so the result is pink with no blue, unlike fading each view on its own.
         return ui::ZStack({ui::View(kBlue).frame(40, 40), std::move(v)}).opacity(0.5);
       },
       Color(1, 0.5, 0.5), Color(1, 0.5, 0.5)},
      {"mask at an alignment",
       [](ui::View v) {
         // A 20 x 20 mask at the top-leading corner covers 30 to 50. The corner stays red, and the
         // centre at 50 falls just past the mask.
         return v.mask(ui::Alignment::topLeading(), ui::Rectangle().fill(kBlue).frame(20, 20));
       },
       kWhite, kRed},
      {"normal blend mode", [](ui::View v) { return v.blendMode(ui::BlendMode::normal); }, kRed,
       kRed},
      // Cut out of the mask, the circle leaves a hole in the square.
      {"mask with a hole",
       [](ui::View v) {
         return v.mask(ui::ZStack(
             {ui::Rectangle().fill(kBlue),
              ui::Circle().fill(kBlue).frame(20, 20).blendMode(ui::BlendMode::destinationOut)}));
       },
       kWhite, kRed},
      {"mask with a half-cut hole",
       [](ui::View v) {
         return v.mask(ui::ZStack({ui::Rectangle().fill(kBlue),
                                   ui::Circle().fill(kBlue).frame(20, 20).opacity(0.5).blendMode(
                                       ui::BlendMode::destinationOut)}));
       },
       Color(1, 0.5, 0.5), kRed},
      // Inside a group the hole goes through the group only, not the white below.
      {"group with a hole",
       [](ui::View v) {
         // Inside the half-opaque group, the circle erases only the group's own red. The group
         // then lays white at the centre and pink at the corner over the white below.
         return ui::ZStack({std::move(v), ui::Circle().fill(kBlue).frame(20, 20).blendMode(
                                              ui::BlendMode::destinationOut)})
             .opacity(0.5);
       },
       kWhite, Color(1, 0.5, 0.5)},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh 100 x 100 graph with no insets around the same red square.
    ui::ViewGraph graph(onWhite(c.effect(ui::View(kRed).frame(40, 40))), {100, 100}, {});
    graph.update();
    const Image image = renderGraphToImage(graph, 2);
    EXPECT_TRUE(colorNear(colorAt(image, 50, 50), c.centre)) << c.name;
    EXPECT_TRUE(colorNear(colorAt(image, 31, 31), c.corner)) << c.name;
    EXPECT_TRUE(colorNear(colorAt(image, 5, 5), kWhite)) << c.name;
  }
}

TEST_F(NodeRenderTest, DestinationOutWithoutALayerErasesTheCanvas) {
  // With no group to erase within, destination-out clears the canvas itself. The centre becomes
  // fully transparent while the white outside the circle remains.
  ui::ViewGraph graph(
      onWhite(ui::Circle().fill(kBlue).frame(20, 20).blendMode(ui::BlendMode::destinationOut)),
      {100, 100}, {});
  graph.update();
  const Image image = renderGraphToImage(graph, 2);
  EXPECT_TRUE(colorNear(colorAt(image, 50, 50), Color(0, 0, 0, 0)));
  EXPECT_TRUE(colorNear(colorAt(image, 5, 5), kWhite));
}

TEST_F(NodeRenderTest, BlurSpreadsEdgesAndGradientRunsBetweenStops) {
  ui::ViewGraph blurred(onWhite(ui::View(kRed).frame(40, 40).blur(6)), {100, 100}, {});
  blurred.update();
  Image image = renderGraphToImage(blurred, 2);
  // Half a point inside the square's left edge, a blur of 6 mixes red with white. Red has no green
  // and white has full green, so a green level between 0.2 and 0.8 shows the mix. The centre, 20
  // points from any edge, stays red within 0.06.
  const Color edge = colorAt(image, 30.5, 50);
  EXPECT_GT(edge.green(), 0.2) << edge.hexString();  // mixed with white
  EXPECT_LT(edge.green(), 0.8) << edge.hexString();
  EXPECT_TRUE(colorNear(colorAt(image, 50, 50), kRed, 0.06));

  // The gradient fills the whole screen from red at the top to blue at the bottom. The middle row
  // is about half of each, and the ends are almost pure.
  ui::ViewGraph gradient(
      ui::View(ui::LinearGradient({kRed, kBlue}, ui::UnitPoint::top(), ui::UnitPoint::bottom())),
      {100, 100}, {});
  gradient.update();
  image = renderGraphToImage(gradient, 1);
  const Color top = colorAt(image, 50, 1);
  const Color middle = colorAt(image, 50, 50);
  const Color bottom = colorAt(image, 50, 98);
  EXPECT_GT(top.red(), 0.95);
  EXPECT_GT(bottom.blue(), 0.95);
  EXPECT_NEAR(middle.red(), 0.5, 0.05);
  EXPECT_NEAR(middle.blue(), 0.5, 0.05);
}

TEST_F(NodeRenderTest, ControlsAndColourScheme) {
  bool on = true;
  // The binding reads and writes a local bool, so the toggle is drawn in its "on" state.
  ui::Binding<bool> isOn([&] { return on; }, [&](bool value) { on = value; });
  ui::ViewGraph graph(
      ui::ZStack({ui::View(Color::dynamic(Color(0.1, 0.1, 0.1), Color(0.9, 0.9, 0.9))),
                  ui::VStack({ui::Toggle("Sound", isOn), ui::ProgressView(0.5).frame(100, 4)})}),
      {200, 200}, {});
  for (ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    // The same graph is updated and rendered again after each scheme change. The background must
    // follow the scheme without being rebuilt.
    graph.setColorScheme(scheme);
    graph.update();
    const Image image = renderGraphToImage(graph, 2);
    const double expected = scheme == ui::ColorScheme::dark ? 0.1 : 0.9;
    EXPECT_TRUE(colorNear(colorAt(image, 2, 2), Color(expected, expected, expected)));
    const ui::Node& knob = *ui::findType(graph, "Switch");
    // An "on" switch is green on its left half and has its white knob on the right.
    EXPECT_TRUE(colorNear(colorAt(image, knob.frame.minX() + 12, knob.frame.midY()),
                          Color::fromRGB(0x34C759)));
    EXPECT_TRUE(colorNear(colorAt(image, knob.frame.maxX() - 15, knob.frame.midY()), kWhite));
    const ui::Node& bar = *ui::findType(graph, "ProgressView");
    // At a progress of 0.5 over 100 points, 20 points from the left lies in the filled part, and
    // 20 points from the right lies in the rest.
    const Color done = colorAt(image, bar.frame.minX() + 20, bar.frame.midY());
    const Color left = colorAt(image, bar.frame.maxX() - 20, bar.frame.midY());
    EXPECT_GT(done.blue(), 0.9) << done.hexString();
    EXPECT_LT(left.blue(), 0.9) << left.hexString();
  }
}

// A line too long for its 150 points shrinks: it is drawn whole at the
// size it was laid out at, pixel for pixel as the same text set in that size
// draws, not cut at its first size.
TEST_F(NodeRenderTest, ShrunkTextIsDrawnWholeAtItsFittedSize) {
  const std::string line = "A line of text far too long for its room";
  struct Drawn {
    Image image;
    Rect frame;
    double scale = 1;
  };
  // Each draw renders the text in black on a fresh 300 x 100 white screen. It returns the picture,
  // the Text node's frame and the scale its layout settled on.
  const auto draw = [](const ui::View& text) {
    ui::ViewGraph graph(onWhite(text.foregroundColor(Color::black())), {300, 100}, {});
    graph.update();
    const ui::Node& node = *ui::findType(graph, "Text");
    return Drawn{renderGraphToImage(graph, 2), node.frame,
                 ui::contentOf<ui::TextContent>(node).textScale};
  };
  // Pixels of the middle band that differ clearly between two pictures.
  const auto differing = [](const Image& a, const Image& b) {
    // Samples every pixel at scale 2 in rows 20 to 80, counting those that differ by more than
    // 0.2.
    int count = 0;
    for (double y = 20; y < 80; y += 0.5) {
      for (double x = 0; x < 300; x += 0.5) {
        if (!colorNear(colorAt(a, x, y), colorAt(b, x, y), 0.2)) ++count;
      }
    }
    return count;
  };
  const Drawn shrunk =
      draw(ui::Text(line).lineLimit(1).minimumScaleFactor(0.2).frame(150, std::nullopt));
  // The scale must have dropped below 0.9 to fit, but not all the way to the 0.2 limit.
  ASSERT_LT(shrunk.scale, 0.9);
  ASSERT_GT(shrunk.scale, 0.2);
  // The reference sets the same line in a font of 17 times the fitted scale, at its natural size.
  // Equal frames show that layout used that size.
  const Drawn reference =
      draw(ui::Text(line).font(Font::systemFont(17 * shrunk.scale)).fixedSize());
  EXPECT_EQ(shrunk.frame, reference.frame);
  // The same line without minimumScaleFactor stays at full size and is cut to its 150 points.
  const Drawn cut = draw(ui::Text(line).lineLimit(1).frame(150, std::nullopt));
  // Ink counts pixels darker than 0.7 in the reference frame. The shrunk picture may differ in
  // under 5% of that ink, while the cut one must differ in over half.
  const int ink = darkPixels(reference.image, reference.frame, 0.7);
  ASSERT_GT(ink, 100);
  EXPECT_LT(differing(shrunk.image, reference.image), ink / 20);
  EXPECT_GT(differing(cut.image, reference.image), ink / 2);
}

TEST_F(NodeRenderTest, BadSizeOrScaleIsAnError) {
  // A screen with zero width throws at render time, as does a scale of zero. A 100 x 100 screen at
  // scale 1 renders without error.
  ui::ViewGraph graph(ui::View(kRed), {0, 100}, {});
  graph.update();
  EXPECT_THROW(renderGraphToImage(graph, 2), Error);
  graph.setScreenSize({100, 100});
  graph.update();
  EXPECT_THROW(renderGraphToImage(graph, 0), Error);
  EXPECT_NO_THROW(renderGraphToImage(graph, 1));
}

}  // namespace
}  // namespace tz::testing
