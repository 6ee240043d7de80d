/*
 * Tests the geometry helpers over points, sizes, rects and affine transforms: arithmetic
 * operators, rounding rules, scale and rotation read back from transforms, aspect fit and fill
 * factors, and rect-to-rect mapping. Every check is on pure functions of values, so the cases
 * serve as worked examples, including what happens with zero or negative sides.
 */
#include "utils/graphics/core_graphics.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tz {
namespace {

TEST(AffineTransformHelpersTest, ScaleRotationAndTranslation) {
  const AffineTransform flip{-1, 0, 0, 1, 0, 0};
  // signedScale keeps the mirror's sign on x, while scale reports magnitudes only.
  EXPECT_EQ(signedScale(flip), (Size{-1, 1}));
  EXPECT_EQ(scale(flip), (Size{1, 1}));
  const AffineTransform turned = AffineTransform::rotation(0.5).scaledBy(2, 2);
  EXPECT_NEAR(scale(turned).width, 2, 1e-12);
  EXPECT_NEAR(rotationAngle(turned), 0.5, 1e-12);
  const AffineTransform t =
      AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(5, 6));
  // t has scale 2, 3 and translation 5, 6. thenTranslated adds 1, 1 to give 6, 7, whereas
  // withTranslation replaces the translation with 1, 1.
  EXPECT_EQ(thenTranslated(t, 1, 1), (AffineTransform{2, 0, 0, 3, 6, 7}));
  EXPECT_EQ(withTranslation(t, 1, 1), (AffineTransform{2, 0, 0, 3, 1, 1}));
}

TEST(GeometryArithmeticTest, OperatorsAndRounding) {
  EXPECT_EQ((Point{1, 2} + Point{3, 4}), (Point{4, 6}));
  EXPECT_EQ((Point{1, 2} - Point{3, 4}), (Point{-2, -2}));
  EXPECT_EQ((Point{1, 2} * 2), (Point{2, 4}));
  EXPECT_EQ((Size{4, 6} / 2), (Size{2, 3}));
  EXPECT_EQ(-(Point{1, -2}), (Point{-1, 2}));
  EXPECT_EQ((Rect{1, 2, 3, 4} * 2), (Rect{2, 4, 6, 8}));
  EXPECT_EQ(offset(Rect{1, 2, 3, 4}, Point{1, 1}), (Rect{2, 3, 3, 4}));
  struct Case {
    RoundingRule rule;
    double half, minusHalf, twoAndHalf, minusOnePointTwo;
  };
  // Each row lists the results for 0.5, −0.5, 2.5 and −1.2. Since −0.0 compares equal to 0.0, the
  // sign of a zero result is not checked.
  const Case cases[] = {
      {RoundingRule::toNearestOrAwayFromZero, 1, -1, 3, -1},
      {RoundingRule::toNearestOrEven, 0, -0, 2, -1},
      {RoundingRule::up, 1, -0, 3, -1},
      {RoundingRule::down, 0, -1, 2, -2},
      {RoundingRule::towardZero, 0, -0, 2, -1},
      {RoundingRule::awayFromZero, 1, -1, 3, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rounded(Size{0.5, -0.5}, c.rule), (Size{c.half, c.minusHalf}));
    EXPECT_EQ(rounded(Point{2.5, -1.2}, c.rule), (Point{c.twoAndHalf, c.minusOnePointTwo}));
  }
}

TEST(PointHelpersTest, DistanceNormalizationAndRotation) {
  EXPECT_EQ(distance({0, 0}, {3, 4}), 5);
  const Rect r(10, 20, 100, 50);
  // (60 − 10) / 100 and (45 − 20) / 50 both give 0.5, measured from the rect's origin relative to
  // its size.
  EXPECT_EQ(normalized({60, 45}, r), (Point{0.5, 0.5}));
  EXPECT_EQ(denormalized({0.5, 0.5}, r), (Point{60, 45}));
  // Rotating {2, 1} a quarter turn about {1, 1} turns the offset (1, 0) into (0, 1), giving {1,
  // 2}.
  const Point turned = rotated({2, 1}, {1, 1}, std::numbers::pi / 2);
  EXPECT_NEAR(turned.x, 1, 1e-12);
  EXPECT_NEAR(turned.y, 2, 1e-12);
}

TEST(SizeHelpersTest, FitAndFillFactors) {
  struct Case {
    Size size, container;
    double fitScale;
    Size fitted;
    double fillScale;
    Size filled;
  };
  // Fit uses the smaller side ratio and fill the larger, so {100, 50} in {400, 400} gives 4 and 8.
  // A zero size yields 1 for both. A zero container width makes fit 0 but fill 80 / 50 = 1.6. A
  // zero width in the size makes fit use 10 / 50 = 0.2, while fill stays 1.
  const Case cases[] = {
      {{0, 0}, {30, 40}, 1, {0, 0}, 1, {0, 0}},
      {{100, 50}, {0, 80}, 0, {0, 0}, 1.6, {160, 80}},
      {{100, 50}, {50, 50}, 0.5, {50, 25}, 1, {100, 50}},
      {{0, 50}, {10, 10}, 0.2, {0, 10}, 1, {0, 50}},
      {{100, 50}, {400, 400}, 4, {400, 200}, 8, {800, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(aspectFitScale(c.size, c.container), c.fitScale);
    EXPECT_EQ(aspectFitted(c.size, c.container), c.fitted);
    EXPECT_DOUBLE_EQ(aspectFillScale(c.size, c.container), c.fillScale);
    EXPECT_EQ(aspectFilled(c.size, c.container), c.filled);
  }
}

TEST(SizeHelpersTest, SidesRatiosAndRotationFill) {
  EXPECT_EQ(absolute(Size{-3, 4}), (Size{3, 4}));
  EXPECT_EQ(rect(Size{3, 4}), (Rect{0, 0, 3, 4}));
  EXPECT_EQ(center(Size{3, 4}), (Point{1.5, 2}));
  EXPECT_EQ(aspectRatio(Size{4, 2}), 2);
  EXPECT_EQ(aspectRatio(Size{4, 0}), std::nullopt);
  EXPECT_TRUE(isDegenerate(Size{1e-17, 5}));
  EXPECT_FALSE(isDegenerate(Size{1e-3, 5}));
  EXPECT_DOUBLE_EQ(rotationFillScale(Size{4, 2}, 0), 1);
  // A quarter turn of a 4 × 2 size needs a factor of 2, so the rotated 2-unit side spans the
  // 4-unit width.
  EXPECT_DOUBLE_EQ(rotationFillScale(Size{4, 2}, std::numbers::pi / 2), 2);
  EXPECT_NEAR(rotationFilled(Size{4, 2}, std::numbers::pi / 2, true).width, 2, 1e-12);
  EXPECT_DOUBLE_EQ(rotationFillScale(Size{0, 2}, 1), 1);  // degenerate: no division by zero
  // The minimum side of a 10 × 4 rect is 4, so 0.5 of it is 2, and 2 relative to it is 0.5.
  EXPECT_EQ(ofMinSide(0.5, Rect{0, 0, 10, 4}), 2);
  EXPECT_EQ(relativeToMinSide(2, Rect{0, 0, 10, 4}), 0.5);
}

TEST(RectHelpersTest, CornersCentringAndTransforms) {
  const Rect r(0, 0, 10, 10);
  EXPECT_EQ(corners(r)[1], (Point{0, 10}));
  EXPECT_EQ(corners(r)[3], (Point{10, 0}));
  EXPECT_EQ(cornerDistance(r, r), 0);
  // Shifting by 1 moves each of the four corners by 1, and those distances add up to 4.
  EXPECT_EQ(cornerDistance(r, Rect(1, 0, 10, 10)), 4);
  // Negative widths are kept, so the area is −2 × 3 and the minimum side is the signed −2.
  EXPECT_EQ(area(Rect(0, 0, -2, 3)), -6);
  EXPECT_EQ(minSide(Rect(0, 0, -2, 3)), -2);
  EXPECT_EQ(rectWithCenter({5, 5}, {4, 2}), (Rect{3, 4, 4, 2}));
  // centered ignores the rect's own origin and places its size in the middle of the container.
  EXPECT_EQ(centered(Rect(7, 7, 4, 2), Rect(0, 0, 10, 10)), (Rect{3, 4, 4, 2}));
  // Filling a square with 200 × 100 keeps scale 1 and centres it at x −50. Fitting halves it to
  // 100 × 50 and centres it at y 25.
  EXPECT_EQ(aspectFilled(Rect(0, 0, 200, 100), Rect(0, 0, 100, 100)), (Rect{-50, 0, 200, 100}));
  EXPECT_EQ(aspectFitted(Rect(0, 0, 200, 100), Rect(0, 0, 100, 100)), (Rect{0, 25, 100, 50}));
  const AffineTransform t = transform(Rect(0, 0, 10, 10), Rect(20, 20, 20, 40));
  EXPECT_EQ(t, (AffineTransform{2, 0, 0, 4, 25, 35}));
  // A zero side in either rect yields the identity instead of a mapping.
  EXPECT_TRUE(transform(Rect(0, 0, 0, 10), Rect(20, 20, 20, 40)).isIdentity());
  EXPECT_TRUE(transform(Rect(0, 0, 10, 10), Rect(20, 20, 20, 0)).isIdentity());
}

}  // namespace
}  // namespace tz
