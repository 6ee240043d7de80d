/*
 * Checks the value arithmetic of Rect and AffineTransform: negative sizes, intersection and union
 * with the null rect, half-open containment, insetting and integral rounding, and transforms
 * composed, inverted and applied to points, sizes and rects.
 */
#include "graphics/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tz {
namespace {

// Component by component within 1e-9, so a rect turned through sines and cosines still matches.
void expectRectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST(RectTest, NegativeSizesAreStandardizedByAccessors) {
  // Origin 10, 20 with size -4, -6 spans x 6 to 10 and y 14 to 20; the accessors answer as if
  // standardized.
  const Rect r(10, 20, -4, -6);
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxX(), 10);
  EXPECT_EQ(r.minY(), 14);
  EXPECT_EQ(r.maxY(), 20);
  EXPECT_EQ(r.midX(), 8);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

TEST(RectTest, IntersectionAndUnion) {
  struct Case {
    Rect a, b, intersection, unionRect;
  };
  // Rects that only touch meet in a zero-width rect, not null; disjoint ones give Rect::null, and
  // their union spans both, 0 to 21.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, {0, 0, 15, 10}},  // touching edges
      {{0, 0, 10, 10}, {20, 20, 1, 1}, Rect::null(), {0, 0, 21, 21}},
      {{10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    EXPECT_EQ(c.b.intersection(c.a), c.intersection);
    EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
  }
  EXPECT_FALSE(Rect(0, 0, 1, 1).intersects({2, 2, 1, 1}));
  EXPECT_EQ(Rect::null().unionWith({1, 2, 3, 4}), Rect(1, 2, 3, 4));
  EXPECT_TRUE(Rect::null().intersection({0, 0, 5, 5}).isNull());
}

TEST(RectTest, ContainsIsHalfOpen) {
  // The min edges are inside, the max edges outside; (5, 5, 6, 1) reaches x 11, so it is not
  // contained.
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.999, 5}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, -0.1}));
  EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
  EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
  EXPECT_FALSE(Rect::null().contains(Point{}));
}

TEST(RectTest, InsetOffsetIntegralAndEmptiness) {
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
  // Insetting a width of 10 by 6 from each side leaves -2, which gives null.
  EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
  // The insets read top, left, bottom, right: x 2, y 1, width 10 - 2 - 4 = 4, height 10 - 1 - 3 =
  // 6.
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 4, 6));
  EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(-1, 1), Rect(0, 3, 3, 4));
  // Mins floor and maxes ceil: x 0.5 to 2.6 becomes 0 to 3, y 1.2 to 4.1 becomes 1 to 5.
  EXPECT_EQ(Rect(0.5, 1.2, 2.1, 2.9).integral(), Rect(0, 1, 3, 4));
  EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
  EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
  EXPECT_TRUE(Rect::null().isEmpty());
  // A negative width counts by its size, so -1 is not empty.
  EXPECT_FALSE(Rect(0, 0, -1, 1).isEmpty());
}

TEST(AffineTransformTest, ConcatenationAppliesLeftFirst) {
  const auto scale = AffineTransform::scale(2, 3);
  const auto move = AffineTransform::translation(10, 20);
  // Scale then move: (1, 1) goes to (2, 3), then (12, 23); the other order goes (11, 21), then
  // (22, 63).
  EXPECT_EQ(scale.concatenating(move).apply(Point{1, 1}), (Point{12, 23}));
  EXPECT_EQ(move.concatenating(scale).apply(Point{1, 1}), (Point{22, 63}));
  // translatedBy prepends: the translation happens before the scale.
  EXPECT_EQ(scale.translatedBy(10, 20).apply(Point{1, 1}), (Point{22, 63}));
  EXPECT_TRUE(AffineTransform::identity().isIdentity());
}

TEST(AffineTransformTest, RotationTurnsXTowardsY) {
  const Point p = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
}

TEST(AffineTransformTest, QuarterTurnsAreExact) {
  struct Case {
    double angle;
    AffineTransform expected;
  };
  // Quarter turns come out as exact 0 and 1 or -1, without sine and cosine round-off.
  const Case cases[] = {
      {std::numbers::pi / 2, {0, 1, -1, 0, 0, 0}},     {-std::numbers::pi / 2, {0, -1, 1, 0, 0, 0}},
      {std::numbers::pi, {-1, 0, 0, -1, 0, 0}},        {-std::numbers::pi, {-1, 0, 0, -1, 0, 0}},
      {3 * std::numbers::pi / 2, {0, -1, 1, 0, 0, 0}}, {2 * std::numbers::pi, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(AffineTransform::rotation(c.angle), c.expected) << c.angle;
  // A turned whole-number rectangle keeps whole-number edges.
  EXPECT_EQ(AffineTransform::rotation(-std::numbers::pi).apply(Rect(1, 2, 3, 4)),
            Rect(-4, -6, 3, 4));
  EXPECT_NEAR(AffineTransform::rotation(0.1).b, std::sin(0.1), 1e-15);
}

TEST(AffineTransformTest, InverseUndoesAndSingularStaysUnchanged) {
  const auto t = AffineTransform::rotation(0.7)
                     .concatenating(AffineTransform::scale(2, -3))
                     .translatedBy(4, 5);
  const Point p{3, -8};
  const Point back = t.inverted().apply(t.apply(p));
  EXPECT_NEAR(back.x, p.x, 1e-9);
  EXPECT_NEAR(back.y, p.y, 1e-9);
  // Scaling x by 0 has no inverse, and inverting hands the transform back as it was.
  const AffineTransform singular = AffineTransform::scale(0, 1);
  EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransformTest, SizesIgnoreTranslationAndRectsTakeTheBoundingBox) {
  // Sizes drop the translation: 3 x 4 scaled by 2 is 6 x 8.
  const auto t = AffineTransform::translation(100, 100).scaledBy(2, 2);
  EXPECT_EQ(t.apply(Size{3, 4}), (Size{6, 8}));
  // A quarter turn takes 10 x 20 to x from -20 to 0 and y from 0 to 10, the bounding box of the
  // turned corners.
  expectRectNear(AffineTransform::rotation(std::numbers::pi / 2).apply(Rect(0, 0, 10, 20)),
                 Rect(-20, 0, 20, 10));
  EXPECT_TRUE(t.apply(Rect::null()).isNull());
}

}  // namespace
}  // namespace tz
