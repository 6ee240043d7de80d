/*
 * Renders small view trees with renderViewToImage and probes colours at points to check how views
 * and layers are drawn. Most tests use Canvas: a white 100 x 100 root with a red 40 x 40 child
 * spanning 30..70 on both axes. Each case changes the child or adds subviews and compares the
 * probed colour with the one expected. Covered features are group alpha and hiding, clipping and
 * masked rounded corners, transforms, borders, shadows, blur views, image content modes and
 * template tinting, label alignment and line limits, button background images and the activity
 * indicator. solidImage builds the images used as content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/bitmap.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"
#include "uikit/visual_effect_view.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kGreen = Color(0, 1, 0);
const Color kWhite = Color::white();

// A white 100 x 100 canvas with one 40 x 40 child at (30, 30).
struct Canvas {
  std::shared_ptr<UIView> root = std::make_shared<UIView>(Rect(0, 0, 100, 100));
  std::shared_ptr<UIView> child = std::make_shared<UIView>(Rect(30, 30, 40, 40));
  Canvas() {
    root->setBackgroundColor(kWhite);
    child->setBackgroundColor(kRed);
    root->addSubview(child);
  }
  // Scale 2 draws two pixels per point; probes passed to colorAt are in points.
  Image render(double scale = 2) { return renderViewToImage(*root, scale); }
};

// Builds a width x height bitmap filled with one colour and wraps it as an Image at `scale`.
Image solidImage(int width, int height, const Color& color, double scale = 1) {
  auto bitmap = Bitmap::make(width, height);
  // The alpha byte is rounded from 0..1 to 0..255; half alpha gives lround(127.5) = 128.
  const auto a = static_cast<std::uint8_t>(std::lround(color.alpha() * 255));
  // Colour channels are scaled by the alpha byte, so they are stored premultiplied and in BGRA
  // order: opaque blue is {255, 0, 0, 255}, and half-alpha red is {0, 0, 128, 128}.
  const PixelBGRA pixel{static_cast<std::uint8_t>(std::lround(color.blue() * a)),
                        static_cast<std::uint8_t>(std::lround(color.green() * a)),
                        static_cast<std::uint8_t>(std::lround(color.red() * a)), a};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, pixel);
  }
  return Image(bitmap, scale);
}

TEST_F(RenderTest, AlphaHiddenAndGroupOpacity) {
  {
    Canvas canvas;
    canvas.child->setAlpha(0.5);
    // Red at alpha 0.5 over white gives (1, 0.5, 0.5).
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), 50, 50), Color(1, 0.5, 0.5)));
  }
  {
    Canvas canvas;
    canvas.child->setHidden(true);
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), 50, 50), kWhite));
  }
  {
    Canvas canvas;
    canvas.child->setAlpha(0);
    // Alpha 0 leaves the root's white, the same as hiding the child.
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), 50, 50), kWhite));
  }
  {
    // Alpha fades the view and its subviews as one picture: the blue child
    // covered by the red one does not show through.
    Canvas canvas;
    canvas.child->setBackgroundColor(kBlue);
    auto cover = std::make_shared<UIView>(Rect(0, 0, 40, 40));
    cover->setBackgroundColor(kRed);
    canvas.child->addSubview(cover);
    canvas.child->setAlpha(0.5);
    // If each subview were faded on its own, the blue would bleed through the half-faded red; the
    // result is the same pink as a lone red child at half alpha.
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), 50, 50), Color(1, 0.5, 0.5)));
  }
}

TEST_F(RenderTest, ClippingFollowsClipsToBoundsAndCornerRadius) {
  struct Case {
    bool clips;
    double radius;
    Point probe;  // in root points
    Color expected;
  };
  // The grandchild pokes 20 points out of the child's right edge.
  const Case cases[] = {
      {false, 0, {80, 50}, kBlue},   // shown outside the parent
      {true, 0, {80, 50}, kWhite},   // cut at the parent's edge
      {true, 0, {65, 50}, kBlue},    // inside the parent still shown
      {true, 15, {69, 69}, kWhite},  // cut by the parent's rounded corner
      {true, 15, {65, 60}, kBlue},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    auto grandchild = std::make_shared<UIView>(Rect(20, 0, 40, 40));
    grandchild->setBackgroundColor(kBlue);
    canvas.child->addSubview(grandchild);
    canvas.child->setClipsToBounds(c.clips);
    canvas.child->layer().cornerRadius = c.radius;
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), c.probe.x, c.probe.y), c.expected))
        << "clips " << c.clips << " radius " << c.radius << " at " << c.probe.x << "," << c.probe.y;
  }
}

// A corner radius limited to some corners rounds those, in the fill, the
// clip of the subviews and the border alike; the others stay square.
TEST_F(RenderTest, MaskedCornersRoundOnlyTheChosenCorners) {
  // kTop rounds the two minimum-Y corners (top left and top right); kRight rounds the two
  // maximum-X corners.
  constexpr auto kTop = CACornerMask::layerMinXMinYCorner() | CACornerMask::layerMaxXMinYCorner();
  constexpr auto kRight = CACornerMask::layerMaxXMinYCorner() | CACornerMask::layerMaxXMaxYCorner();
  struct Case {
    const char* name;
    CACornerMask corners;
    Point probe;  // in root points; the child spans 30..70
    Color expected;
  };
  // With radius 15 a rounded corner's circle is centred at (45, 45) or its mirror. A probe 1 point
  // in from the corner, such as (31, 31), is about 19.8 from that centre and falls outside. (36,
  // 36) is about 12.7 from it and falls inside.
  const Case cases[] = {
      {"top left cut", kTop, {31, 31}, kWhite},
      {"top right cut", kTop, {69, 31}, kWhite},
      {"bottom left square", kTop, {31, 69}, kBlue},
      {"bottom right square", kTop, {69, 69}, kBlue},
      {"inside the top curve", kTop, {36, 36}, kBlue},
      {"right side: top left square", kRight, {31, 31}, kBlue},
      {"right side: bottom right cut", kRight, {69, 69}, kWhite},
      {"right side: bottom left square", kRight, {31, 69}, kBlue},
  };
  // Each case is checked twice, through the clip applied to a covering subview and through the
  // child's own fill, so both follow one outline.
  for (const Case& c : cases) {
    // A filled, clipping child whose subview covers it wholly.
    Canvas canvas;
    canvas.child->layer().cornerRadius = 15;
    canvas.child->layer().maskedCorners = c.corners;
    canvas.child->setClipsToBounds(true);
    auto cover = std::make_shared<UIView>(Rect(0, 0, 40, 40));
    cover->setBackgroundColor(kBlue);
    canvas.child->addSubview(cover);
    EXPECT_TRUE(colorNear(colorAt(canvas.render(), c.probe.x, c.probe.y), c.expected))
        << c.name << ", clipped subview";
    // The child's own fill, not clipping.
    Canvas filled;
    filled.child->setBackgroundColor(kBlue);
    filled.child->layer().cornerRadius = 15;
    filled.child->layer().maskedCorners = c.corners;
    EXPECT_TRUE(colorNear(colorAt(filled.render(), c.probe.x, c.probe.y), c.expected))
        << c.name << ", fill";
  }
  // The border follows the same outline: along the side up to a square
  // corner, and away from the side where a corner is rounded.
  Canvas bordered;
  bordered.child->setBackgroundColor(kWhite);
  bordered.child->layer().cornerRadius = 15;
  bordered.child->layer().maskedCorners = kTop;
  bordered.child->layer().borderWidth = 2;
  bordered.child->layer().borderColor = kGreen;
  // Scale 4 gives pixels a quarter point wide, so x = 30.5 falls inside the 2-point border on the
  // left side (30..32).
  const Image image = bordered.render(4);
  EXPECT_TRUE(colorNear(colorAt(image, 30.5, 66), kGreen)) << "square bottom corner";
  // At y = 34 the top-left arc reaches about x = 45 - sqrt(15² - 11²) ≈ 34.8, so the border there
  // lies right of 30.5 and the white shows.
  EXPECT_TRUE(colorNear(colorAt(image, 30.5, 34), kWhite)) << "rounded top corner";
  EXPECT_TRUE(colorNear(colorAt(image, 30.5, 50), kGreen)) << "the side";
}

TEST_F(RenderTest, TransformsTurnAndScaleAboutTheCentre) {
  {
    Canvas canvas;
    // Scaling is about the view's centre (50, 50): the 40-point side becomes 80, spanning 10..90.
    canvas.child->setTransform(AffineTransform::scale(2, 2));  // now 10..90
    const Image image = canvas.render();
    EXPECT_TRUE(colorNear(colorAt(image, 15, 15), kRed));
    EXPECT_TRUE(colorNear(colorAt(image, 5, 5), kWhite));
  }
  {
    // A 40 x 10 bar turned a quarter turn stands upright.
    Canvas canvas;
    canvas.child->setFrame({30, 45, 40, 10});
    // A quarter turn about the centre (50, 50) turns the 30..70 x 45..55 bar into 45..55 x 30..70.
    canvas.child->setTransform(AffineTransform::rotation(1.5707963267948966));
    const Image image = canvas.render();
    EXPECT_TRUE(colorNear(colorAt(image, 50, 35), kRed));
    EXPECT_TRUE(colorNear(colorAt(image, 35, 50), kWhite));
  }
  {
    // The parent's bounds origin scrolls its content.
    Canvas canvas;
    // A bounds origin of y = 20 moves subviews up 20 points, so the child is drawn over y 10..50
    // instead of 30..70.
    canvas.root->setBounds({0, 20, 100, 100});
    const Image image = canvas.render();
    EXPECT_TRUE(colorNear(colorAt(image, 50, 15), kRed));
    EXPECT_TRUE(colorNear(colorAt(image, 50, 65), kWhite));
  }
}

TEST_F(RenderTest, BorderLiesInsideTheBoundsOverTheContent) {
  Canvas canvas;
  // The 4-point border spans 30..34 of the child, drawn over the blue subview that fills it.
  canvas.child->layer().borderWidth = 4;
  canvas.child->layer().borderColor = kGreen;
  auto inner = std::make_shared<UIView>(Rect(0, 0, 40, 40));
  inner->setBackgroundColor(kBlue);
  canvas.child->addSubview(inner);
  const Image image = canvas.render(4);
  EXPECT_TRUE(colorNear(colorAt(image, 31, 50), kGreen));  // over the subview
  EXPECT_TRUE(colorNear(colorAt(image, 50, 50), kBlue));
  // Scale 4 lets x = 29.5 fall on pixels wholly outside the child's frame, where the border must
  // not reach.
  EXPECT_TRUE(colorNear(colorAt(image, 29.5, 50), kWhite));  // not outside
}

TEST_F(RenderTest, ShadowFallsBelowUnlessMasked) {
  for (bool masks : {false, true}) {
    Canvas canvas;
    CALayer& layer = canvas.child->layer();
    layer.shadowOpacity = 1;
    // Offset 8 down and blur radius 2 put the shadow's edge around y = 78, below the child's
    // bottom at 70, so y = 74 falls under it.
    layer.shadowOffset = {0, 8};
    layer.shadowRadius = 2;
    layer.masksToBounds = masks;
    const Image image = canvas.render();
    const Color below = colorAt(image, 50, 74);
    EXPECT_TRUE(colorNear(colorAt(image, 50, 50), kRed));
    if (masks) {
      EXPECT_TRUE(colorNear(below, kWhite));
    } else {
      // White has red 1; a darker value shows the shadow is drawn there.
      EXPECT_LT(below.red(), 0.6) << below.hexString();
      EXPECT_TRUE(colorNear(colorAt(image, 50, 95), kWhite));  // it fades
    }
  }
}

TEST_F(RenderTest, BlurViewShowsBlurredTintedBackdrop) {
  // Red left half, blue right half; a blur view across the seam.
  auto root = std::make_shared<UIView>(Rect(0, 0, 100, 100));
  root->setBackgroundColor(kBlue);
  auto left = std::make_shared<UIView>(Rect(0, 0, 50, 100));
  left->setBackgroundColor(kRed);
  root->addSubview(left);
  // The effect view spans 20..80, across the seam at x = 50 between the red left half and the blue
  // rest of the root.
  auto effect = std::make_shared<UIVisualEffectView>(UIBlurEffect{});
  effect->setFrame({20, 20, 60, 60});
  root->addSubview(effect);

  Image image = renderViewToImage(*root, 2);
  const Color seam = colorAt(image, 50, 50);
  // Blurring mixes both halves at the seam, so it has both red and blue; unblurred, it would be
  // pure red or pure blue.
  EXPECT_GT(seam.red(), 0.25) << seam.hexString();
  EXPECT_GT(seam.blue(), 0.25) << seam.hexString();
  // x = 10 and x = 90 lie outside the effect view's 20..80 span.
  EXPECT_TRUE(colorNear(colorAt(image, 10, 50), kRed));  // outside stays sharp
  EXPECT_TRUE(colorNear(colorAt(image, 90, 50), kBlue));

  // A light style lays white over the blur.
  effect->setEffect(UIBlurEffect{UIBlurEffect::Style::extraLight});
  image = renderViewToImage(*root, 2);
  const Color tinted = colorAt(image, 25, 50);
  // The backdrop at x = 25 is red with no green; green above 0.4 comes from the white laid over
  // it.
  EXPECT_GT(tinted.green(), 0.4) << tinted.hexString();

  // Without an effect the view is clear.
  effect->setEffect(std::nullopt);
  image = renderViewToImage(*root, 2);
  // Without an effect the seam is sharp: red at 49 and blue at 51.
  EXPECT_TRUE(colorNear(colorAt(image, 49, 50), kRed));
  EXPECT_TRUE(colorNear(colorAt(image, 51, 50), kBlue));
}

TEST_F(RenderTest, ImageViewPlacesImageByContentModeAndTintsTemplates) {
  struct Case {
    UIViewContentMode mode;
    Point inside;
    Point outside;
  };
  // A 20 x 10 image in a 40 x 40 view at (30, 30).
  const Case cases[] = {
      {UIViewContentMode::scaleToFill, {32, 32}, {-1, -1}},
      {UIViewContentMode::scaleAspectFit, {50, 45}, {50, 35}},  // 40 x 20, centred
      {UIViewContentMode::scaleAspectFill, {50, 32}, {-1, -1}},
      {UIViewContentMode::center, {50, 50}, {35, 50}},  // 20 x 10 in the middle
      {UIViewContentMode::topLeft, {32, 32}, {55, 35}},
      {UIViewContentMode::bottomRight, {68, 68}, {45, 65}},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    // With the child's fill removed, places the image leaves bare show the root's white.
    canvas.child->setBackgroundColor(std::nullopt);
    auto imageView = std::make_shared<UIImageView>(solidImage(20, 10, kBlue));
    imageView->setFrame({0, 0, 40, 40});
    imageView->contentMode = c.mode;
    canvas.child->addSubview(imageView);
    const Image image = canvas.render();
    EXPECT_TRUE(colorNear(colorAt(image, c.inside.x, c.inside.y), kBlue))
        << static_cast<int>(c.mode);
    // The -1 marker skips the check for modes that cover the whole view.
    if (c.outside.x >= 0) {
      EXPECT_TRUE(colorNear(colorAt(image, c.outside.x, c.outside.y), kWhite))
          << static_cast<int>(c.mode);
    }
  }

  Canvas canvas;
  // Drawn as a template, the image's blue is replaced by the view's green tint colour.
  auto imageView = std::make_shared<UIImageView>(solidImage(40, 40, kBlue, 1));
  imageView->rendersAsTemplate = true;
  imageView->setTintColor(kGreen);
  canvas.child->addSubview(imageView);
  EXPECT_TRUE(colorNear(colorAt(canvas.render(), 50, 50), kGreen));
}

TEST_F(RenderTest, LabelAlignmentAndLineLimit) {
  struct Case {
    TextAlignment alignment;
    bool inkLeft;
    bool inkRight;
  };
  // Each case says whether ink is expected in the leftmost and rightmost 60 points of a 300-point
  // label; centred short text touches neither.
  for (const Case& c :
       {Case{TextAlignment::left, true, false}, Case{TextAlignment::right, false, true},
        Case{TextAlignment::center, false, false}}) {
    auto root = std::make_shared<UIView>(Rect(0, 0, 300, 40));
    root->setBackgroundColor(kWhite);
    auto label = std::make_shared<UILabel>(Rect(0, 0, 300, 40));
    label->setText("Hi");
    label->textAlignment = c.alignment;
    root->addSubview(label);
    const Image image = renderViewToImage(*root, 2);
    EXPECT_EQ(darkPixels(image, {0, 0, 60, 40}) > 0, c.inkLeft) << static_cast<int>(c.alignment);
    EXPECT_EQ(darkPixels(image, {240, 0, 60, 40}) > 0, c.inkRight) << static_cast<int>(c.alignment);
    // Over 20 dark pixels in all shows the text is drawn at all, so an empty image cannot pass the
    // side checks.
    EXPECT_GT(darkPixels(image, {0, 0, 300, 40}), 20);
  }

  // Two lines at most in a tall label: the text block is centred and ends
  // after the second line.
  auto root = std::make_shared<UIView>(Rect(0, 0, 120, 300));
  root->setBackgroundColor(kWhite);
  auto label = std::make_shared<UILabel>(Rect(0, 0, 120, 300));
  label->setText("one two three four five six seven eight nine ten eleven twelve");
  label->setNumberOfLines(2);
  root->addSubview(label);
  const Image image = renderViewToImage(*root, 2);
  // One line's height for the default 17-point system font, which the label's text is measured
  // against.
  const double line = Font::systemFont(17).lineHeight();
  // The two lines are centred in the 300-point height, so together they span 150 - line to 150 +
  // line.
  EXPECT_GT(darkPixels(image, {0, 150 - line, 120, line}), 0);
  EXPECT_GT(darkPixels(image, {0, 150, 120, line}), 0);
  EXPECT_EQ(darkPixels(image, {0, 0, 120, 150 - line - 2}), 0);
  // The 2-point margins above and below the block must be free of ink, so a third line would fail
  // here.
  EXPECT_EQ(darkPixels(image, {0, 150 + line + 2, 120, 150 - line - 2}), 0);
}

TEST_F(RenderTest, ButtonBackgroundImageAndActivityIndicator) {
  Canvas canvas;
  canvas.child->setBackgroundColor(std::nullopt);
  auto button = std::make_shared<UIButton>(UIButtonType::custom, Rect(0, 0, 40, 20));
  // A 4 x 4 image set for the normal state, stretched over the 40 x 20 button at root 30..70 x
  // 30..50.
  button->setBackgroundImage(solidImage(4, 4, kBlue), UIControlState::normal());
  canvas.child->addSubview(button);
  auto spinner = std::make_shared<UIActivityIndicatorView>();
  // The spinner spans root 30..50 x 50..70, centred at (40, 60).
  spinner->setFrame({0, 20, 20, 20});
  spinner->color = kRed;
  canvas.child->addSubview(spinner);

  Image image = canvas.render();
  EXPECT_TRUE(colorNear(colorAt(image, 50, 40), kBlue));   // stretched over the button
  // A stopped indicator draws nothing, so the white root shows through at (40, 52).
  EXPECT_TRUE(colorNear(colorAt(image, 40, 52), kWhite));  // stopped: hidden

  spinner->startAnimating();
  image = canvas.render();
  // The leading spoke points up from the wheel's centre at (40, 60).
  EXPECT_TRUE(colorNear(colorAt(image, 40, 53), kRed, 0.15));
  // The wheel's centre itself carries no spoke.
  EXPECT_TRUE(colorNear(colorAt(image, 40, 60), kWhite));
}

}  // namespace
}  // namespace tz::testing
