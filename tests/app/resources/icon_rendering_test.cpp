/*
 * Checks renderIcon, which draws a VectorIcon into a bitmap Image at a scale. The bitmap takes the
 * icon's size or a given one, and layer colours come from an IconPalette or are fixed in the
 * layer, resolved for a user interface style. The tests read single pixels as BGRA. They cover
 * knockout, opacity, blur, caps and joins, and a cache that returns the same bitmap for an equal
 * request. Each catalogue image and the listed named symbols must draw at least one visible pixel.
 */
#include "app/resources/icon_rendering.h"

#include <gtest/gtest.h>

#include <string>

#include "app/resources/asset_symbols.h"
#include "app/resources/image_assets.h"
#include "graphics/bitmap.h"

namespace tz {
namespace {

// A filled circle with an X cut out of it, as the "circle.fill" symbols are.
VectorIcon crossedCircle() {
  // A circle of radius 11 at the centre of 24 points, filled with the secondary colour, under an X
  // stroked 3 wide in the primary colour and marked knockout.
  return *parseVectorIcon(R"({"size": [24, 24], "layers": [
      {"circle": [12, 12, 11], "fill": "secondary"},
      {"path": "M 7 7 L 17 17 M 17 7 L 7 17", "stroke": "primary", "lineWidth": 3,
       "knockout": true}]})");
}

// Reads one pixel in bitmap coordinates, which are points times the render scale.
PixelBGRA pixel(const Image& image, int x, int y) { return image.bitmap()->pixel(x, y); }

// At scale 2 the 24-point icon is 48 pixels wide; pixel (24, 24) is the X's crossing at point (12,
// 12), and pixel (24, 6) is point (12, 3) inside the circle, where the single tint also fills the
// secondary layer.
TEST(IconRenderingTest, OneTintCutsKnockoutLayersOut) {
  Image image = renderIcon(crossedCircle(), 2, IconPalette{Color(1, 0, 0)});
  ASSERT_TRUE(image.hasBitmap());
  EXPECT_EQ(image.scale(), 2);
  EXPECT_EQ(image.bitmap()->width, 48);
  EXPECT_EQ(pixel(image, 24, 24).a, 0) << "the cross is cut out";
  // PixelBGRA lists blue, green, red, alpha, so {0, 0, 255, 255} is opaque red.
  EXPECT_EQ(pixel(image, 24, 6), (PixelBGRA{0, 0, 255, 255})) << "the circle takes the tint";
  EXPECT_EQ(pixel(image, 1, 1).a, 0) << "outside the circle";
}

// With two palette colours the knockout layer is drawn in the first colour instead of cut, so the
// crossing is white and the circle takes the second colour, blue.
TEST(IconRenderingTest, PaletteColoursEachLayer) {
  Image image = renderIcon(crossedCircle(), 2, IconPalette{Color(1, 1, 1), Color(0, 0, 1)});
  EXPECT_EQ(pixel(image, 24, 24), (PixelBGRA{255, 255, 255, 255}));
  EXPECT_EQ(pixel(image, 24, 6), (PixelBGRA{255, 0, 0, 255}));
}

// A fixed #00FF00 at opacity 0.5 gives green and alpha of 128 and ignores the red tint; pixel (10,
// 16) is 6 points from the centre, past the radius of 4, so it stays clear until blur 3 spreads
// the edge.
TEST(IconRenderingTest, FixedColoursOpacityAndBlur) {
  auto sharp = *parseVectorIcon(R"({"size": [20, 20], "layers": [
      {"circle": [10, 10, 4], "fill": "#00FF00", "opacity": 0.5}]})");
  Image plain = renderIcon(sharp, 1, IconPalette{Color(1, 0, 0)});
  EXPECT_EQ(pixel(plain, 10, 10).g, 128);
  EXPECT_EQ(pixel(plain, 10, 10).r, 0);
  EXPECT_EQ(pixel(plain, 10, 10).a, 128);
  EXPECT_EQ(pixel(plain, 10, 16).a, 0);

  auto soft = *parseVectorIcon(R"({"size": [20, 20], "layers": [
      {"circle": [10, 10, 4], "fill": "#00FF00", "blur": 3}]})");
  Image blurred = renderIcon(soft, 1, IconPalette{});
  EXPECT_GT(pixel(blurred, 10, 16).a, 0) << "the blur spreads past the edge";
  EXPECT_LT(pixel(blurred, 10, 10).a, 255);
}

TEST(IconRenderingTest, SizeScaleAndAppearance) {
  auto icon = *parseVectorIcon(R"({"size": [10, 10], "layers": [
      {"rect": [0, 0, 10, 10], "fill": "primary"}]})");
  // A 30 by 15 size at scale 3 gives 90 by 45 pixels, and the opaque last pixel shows the 10 by 10
  // rect is stretched to fill it.
  Image stretched = renderIcon(icon, Size{30, 15}, 3, IconPalette{});
  EXPECT_EQ(stretched.bitmap()->width, 90);
  EXPECT_EQ(stretched.bitmap()->height, 45);
  EXPECT_EQ(pixel(stretched, 89, 44).a, 255);

  Color dynamic = Color::dynamic(Color(1, 1, 1), Color(0, 0, 0));
  EXPECT_EQ(pixel(renderIcon(icon, 1, {dynamic}, UserInterfaceStyle::dark), 5, 5),
            (PixelBGRA{255, 255, 255, 255}));
  EXPECT_EQ(pixel(renderIcon(icon, 1, {dynamic}, UserInterfaceStyle::light), 5, 5),
            (PixelBGRA{0, 0, 0, 255}));

  // A zero dimension or a zero scale gives an Image without a bitmap.
  EXPECT_FALSE(renderIcon(icon, Size{0, 10}, 1, IconPalette{}).hasBitmap());
  EXPECT_FALSE(renderIcon(icon, Size{10, 10}, 0, IconPalette{}).hasBitmap());
}

// An equal icon, palette, size, scale and style give back the same bitmap pointer; each case below
// changes one of these and must give a different bitmap with different pixels.
TEST(IconRenderingTest, ADrawnIconIsKeptAndAnyChangeDrawsAnew) {
  const VectorIcon icon = crossedCircle();
  const Image first = renderIcon(icon, 2, IconPalette{Color(1, 0, 0)});
  EXPECT_EQ(renderIcon(crossedCircle(), 2, IconPalette{Color(1, 0, 0)}).bitmap(), first.bitmap())
      << "an equal icon shares the picture drawn before";

  VectorIcon thicker = icon;
  thicker.layers[1].lineWidth = 5;
  VectorIcon moved = icon;
  moved.layers[0].path = parseVectorIcon(R"({"size": [24, 24], "layers": [
      {"circle": [12, 13, 11], "fill": "secondary"}]})")
                             ->layers[0]
                             .path;
  VectorIcon notCut = icon;
  notCut.layers[1].knockout = false;
  const Color dynamic = Color::dynamic(Color(0, 1, 0), Color(1, 0, 0));  // dark, light
  struct Case {
    const char* what;
    Image image;
  };
  const Case cases[] = {
      {"a thicker line", renderIcon(thicker, 2, IconPalette{Color(1, 0, 0)})},
      {"a moved shape", renderIcon(moved, 2, IconPalette{Color(1, 0, 0)})},
      {"no knockout", renderIcon(notCut, 2, IconPalette{Color(1, 0, 0)})},
      {"another tint", renderIcon(icon, 2, IconPalette{Color(0, 0, 1)})},
      {"a second colour", renderIcon(icon, 2, IconPalette{Color(1, 0, 0), Color(0, 0, 1)})},
      {"another size", renderIcon(icon, Size{24, 12}, 2, IconPalette{Color(1, 0, 0)})},
      {"another scale", renderIcon(icon, 3, IconPalette{Color(1, 0, 0)})},
      {"a dynamic tint, dark", renderIcon(icon, 2, IconPalette{dynamic}, UserInterfaceStyle::dark)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.image.hasBitmap()) << c.what;
    EXPECT_NE(c.image.bitmap(), first.bitmap()) << c.what;
    const bool samePixels = c.image.bitmap()->width == first.bitmap()->width &&
                            c.image.bitmap()->height == first.bitmap()->height &&
                            c.image.bitmap()->bytes == first.bitmap()->bytes;
    EXPECT_FALSE(samePixels) << c.what;
  }
  // One dynamic tint resolves per style at the same point: red for light, green for dark.
  const Image light = renderIcon(icon, 2, IconPalette{dynamic}, UserInterfaceStyle::light);
  EXPECT_EQ(pixel(light, 24, 6), (PixelBGRA{0, 0, 255, 255}));
  EXPECT_EQ(pixel(renderIcon(icon, 2, IconPalette{dynamic}, UserInterfaceStyle::dark), 24, 6),
            (PixelBGRA{0, 255, 0, 255}))
      << "one dynamic tint, drawn for each appearance";
}

// Lines end and turn as the icon says: a line from (6, 12) to (18, 12)
// then up to (18, 4), 4 points wide, drawn at 2x with each cap and join.
TEST(IconRenderingTest, LinesTakeTheirCapsAndJoins) {
  struct Case {
    const char* cap;
    const char* join;
    bool beyondTheEnd;      // (4.5, 12): within half a width past the start
    bool offTheEndsCorner;  // (4.5, 10.3): the corner a square cap fills
    bool outerCornerTip;    // (19.7, 13.7): the tip a miter join fills
  };
  const Case cases[] = {
      {"butt", "miter", false, false, true},
      {"square", "bevel", true, true, false},
      {"round", "round", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cap) + " " + c.join);
    const auto icon = parseVectorIcon(std::string(R"({"size": [24, 24], "layers": [
        {"path": "M 6 12 H 18 V 4", "stroke": "primary", "lineWidth": 4, "lineCap": ")") +
                                      c.cap + R"(", "lineJoin": ")" + c.join + R"("}]})");
    ASSERT_TRUE(icon);
    const Image image = renderIcon(*icon, 2, IconPalette{});
    auto painted = [&](double x, double y) {
      // Maps points to pixels at scale 2 and counts alpha above 128 as painted, so edge pixels
      // that are partly covered do not decide a case.
      return pixel(image, static_cast<int>(x * 2), static_cast<int>(y * 2)).a > 128;
    };
    EXPECT_TRUE(painted(12, 12)) << "the line itself";
    EXPECT_EQ(painted(4.5, 12), c.beyondTheEnd);
    EXPECT_EQ(painted(4.5, 10.3), c.offTheEndsCorner);
    EXPECT_EQ(painted(19.7, 13.7), c.outerCornerTip);
  }
}

// Steps through the alpha byte, the fourth of each BGRA pixel, from index 3, and returns true at
// the first non-zero one.
bool drawsSomething(const Image& image) {
  const auto& bytes = image.bitmap()->bytes;
  for (std::size_t i = 3; i < bytes.size(); i += 4) {
    if (bytes[i] != 0) return true;
  }
  return false;
}

TEST(IconRenderingTest, EveryCatalogueImageDrawsSomething) {
  for (const auto& symbol : AssetSymbols::all()) {
    if (symbol.kind != AssetSymbol::Kind::image) continue;
    Image image = renderIcon(symbol.image(), 1, IconPalette{});
    ASSERT_TRUE(image.hasBitmap()) << symbol.name;
    EXPECT_TRUE(drawsSomething(image)) << symbol.name;
  }
  // These names come from symbolImage rather than the catalogue, and are drawn at scale 2.
  for (const char* name : {"xmark.circle.fill", "bird", "gearshape", "checkmark.circle.fill"}) {
    Image image = renderIcon(*symbolImage(name), 2, IconPalette{});
    EXPECT_TRUE(drawsSomething(image)) << name;
  }
}

}  // namespace
}  // namespace tz
