/*
 * Checks parseVectorIcon, which reads a JSON icon made of a size and a non-empty list of layers.
 * Each layer has exactly one shape (circle, path, rect or ellipse), a fill and/or stroke paint,
 * and optional line style, opacity, blur, even-odd and knockout settings. Paints are "primary",
 * "secondary" or a fixed hex color. Any malformed field rejects the whole icon.
 */
#include "app/resources/vector_icon.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(VectorIconTest, ReadsLayersWithTheirPaintAndStyle) {
  auto icon = parseVectorIcon(R"({
    "size": [24, 20],
    "layers": [
      {"circle": [12, 10, 8], "fill": "secondary"},
      {"path": "M 8 8 L 16 16", "stroke": "primary", "lineWidth": 2.5, "lineCap": "round",
       "lineJoin": "bevel", "knockout": true},
      {"rect": [1, 2, 3, 4, 1], "fill": "#FF000080", "opacity": 0.5, "blur": 3, "evenOdd": true},
      {"ellipse": [5, 5, 2, 1], "fill": "primary", "stroke": "#00FF00"}
    ]})");
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->size, (Size{24, 20}));
  // ASSERT here keeps the indexing below within the four layers.
  ASSERT_EQ(icon->layers.size(), 4u);

  const IconLayer& circle = icon->layers[0];
  EXPECT_EQ(circle.fill.kind, IconPaint::Kind::secondary);
  EXPECT_TRUE(circle.stroke.isNone());
  // A circle at (12,10) with radius 8 spans x from 4 and is 16 high.
  Rect bounds = circle.path.pathBoundingBox();
  EXPECT_NEAR(bounds.origin.x, 4, 1e-9);
  EXPECT_NEAR(bounds.size.height, 16, 1e-9);
  EXPECT_FALSE(circle.knockout);

  const IconLayer& line = icon->layers[1];
  EXPECT_TRUE(line.fill.isNone());
  EXPECT_EQ(line.stroke.kind, IconPaint::Kind::primary);
  EXPECT_EQ(line.lineWidth, 2.5);
  EXPECT_EQ(line.lineCap, IconLineCap::round);
  EXPECT_EQ(line.lineJoin, IconLineJoin::bevel);
  EXPECT_TRUE(line.knockout);

  const IconLayer& box = icon->layers[2];
  EXPECT_EQ(box.fill.kind, IconPaint::Kind::fixed);
  // Passing true includes the alpha byte in the hex text.
  EXPECT_EQ(box.fill.color.hexString(true), "#FF000080");
  EXPECT_EQ(box.opacity, 0.5);
  EXPECT_EQ(box.blur, 3);
  EXPECT_TRUE(box.evenOdd);
  // The line cap is not given for this layer, so it keeps the butt default.
  EXPECT_EQ(box.lineCap, IconLineCap::butt);

  // Without the argument, the hex text has six digits.
  EXPECT_EQ(icon->layers[3].stroke.color.hexString(), "#00FF00");
}

TEST(VectorIconTest, RejectsMalformedIcons) {
  // The cases are: no text, a non-object, no size, a zero width, no layers, no paint, no shape,
  // two shapes, a negative radius, too few numbers, a path without a leading move or that is not
  // text, a color name, a short hex, opacity above 1, a negative width, an unknown cap and a
  // non-Boolean knockout.
  const char* cases[] = {
      "",
      "[]",
      R"({"layers": [{"circle": [1, 1, 1], "fill": "primary"}]})",
      R"({"size": [0, 10], "layers": [{"circle": [1, 1, 1], "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": []})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1]}]})",
      R"({"size": [10, 10], "layers": [{"fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "rect": [0, 0, 1, 1], "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, -1], "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1], "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"path": "L 1 1", "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"path": 5, "fill": "primary"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "red"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "#F00"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "primary", "opacity": 2}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "primary", "lineWidth": -1}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "primary", "lineCap": "flat"}]})",
      R"({"size": [10, 10], "layers": [{"circle": [1, 1, 1], "fill": "primary", "knockout": 1}]})",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(parseVectorIcon(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace tz
