// A frame that redraws a small area over a resized, turned or faded picture,
// or one at its own pixels half a pixel off the grid, equals the window drawn
// afresh: Qt samples a resized picture from where the clip cuts it, and
// rounds a position by where the layer drawn on starts, which a partial
// redraw must not show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/diagnostics.h"
#include "graphics/bitmap.h"
#include "graphics/image.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "uikit/image_view.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// A soft round glow with sharp rings: every resampling shade shows in it.
Image glow(int side, double scale) {
  auto bitmap = Bitmap::make(side, side);
  const double centre = side / 2.0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
      const double ring = std::fmod(distance * 9, 1.0) < 0.5 ? 1.0 : 0.6;
      const double alpha = std::clamp(1 - distance, 0.0, 1.0) * ring;
      std::uint8_t* pixel = &bitmap->bytes[(static_cast<std::size_t>(y) * side + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(std::lround(250 * alpha));
      pixel[1] = static_cast<std::uint8_t>(std::lround(90 * alpha));
      pixel[2] = static_cast<std::uint8_t>(std::lround(40 * alpha));
      pixel[3] = static_cast<std::uint8_t>(std::lround(255 * alpha));
    }
  }
  return Image(bitmap, scale);
}

class ResizedImageFrameTest : public RenderTest {};

TEST_F(ResizedImageFrameTest, ASmallChangeOverAResizedPictureMatchesAWholeRedraw) {
  struct Case {
    const char* name;
    double imageScale;  // pixels per point of the picture
    AffineTransform transform;
    double alpha;
    double cornerRadius;      // of a clipping superview
    int side = 360;           // pixels
    Point origin{0.5, 0.25};  // in the clipping superview
    double groupAlpha = 1;    // of the superview, faded as one picture
  };
  const Case cases[] = {
      {"drawn at a third of its pixels", 3, {}, 1, 0},
      {"drawn larger than its pixels", 1, {}, 1, 0},
      {"turned", 2, AffineTransform::rotation(0.2), 1, 0},
      {"pressed smaller", 3, AffineTransform::scale(0.925, 0.925), 0.5, 0},
      {"faded", 6, {}, 0.5, 0},
      {"inside rounded corners", 6, {}, 1, 24},
      // Moved, not resized, half a pixel off the grid, in a faded group: the
      // group's picture starts where the clip does, so the cut picture lies
      // at negative coordinates there, which Qt rounds the other way.
      {"at its own pixels, faded in a group", 1, {}, 1, 0, 120, {0.25, 0}, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<UIViewController>();
    UIView& root = *controller->view();
    root.setBackgroundColor(Color(0.95, 0.96, 0.97));
    auto holder = std::make_shared<UIView>(Rect(60.25, 100.5, 180.5, 170.25));
    holder->layer().cornerRadius = c.cornerRadius;
    holder->layer().masksToBounds = c.cornerRadius > 0;
    holder->setAlpha(c.groupAlpha);
    auto picture = std::make_shared<UIImageView>(glow(c.side, c.imageScale));
    picture->setFrame(Rect(c.origin, Size(120, 120)));
    picture->contentMode = UIViewContentMode::scaleToFill;
    picture->setAlpha(c.alpha);
    picture->setTransform(c.transform);
    holder->addSubview(picture);
    root.addSubview(holder);
    // A small spot over the middle of the picture, and one over its edge.
    auto spot = std::make_shared<UIView>(Rect(110, 150, 14, 13));
    auto edge = std::make_shared<UIView>(Rect(52, 200, 20, 18));
    root.addSubview(spot);
    root.addSubview(edge);
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 300, 400));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHostOptions options{std::string("resized ") + c.name, {300, 400}};
    options.redrawCheck = true;
    WindowHost host(window, options);
    host.show();
    host.drawPendingFrame();
    ASSERT_TRUE(misuseChannelIsEmpty());

    for (const Color& color : {Color(0.1, 0.1, 0.1, 0.3), Color::clear()}) {
      spot->setBackgroundColor(color);
      edge->setBackgroundColor(color);
      ASSERT_TRUE(host.drawPendingFrame());
      EXPECT_TRUE(misuseChannelIsEmpty()) << misuseReportsIn(kRedrawCheckDomain).front().message;
      clearRecordedMisuse();
      EXPECT_LT(host.lastFrame().drawnArea, 0.2 * 120 * 120);
    }
    host.close();
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
