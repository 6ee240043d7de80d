// A change under or on a frosted bar redraws only the band of the bar its
// blur carries the change to, and the frame equals the window drawn afresh
// (the redraw check compares every frame with a whole draw).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/diagnostics.h"
#include "graphics/canvas.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "uikit/label.h"
#include "uikit/view_controller.h"
#include "uikit/visual_effect_view.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Sharp stripes both ways, so that a blur of them differs wherever it reads.
class Stripes : public UIView {
 public:
  using UIView::UIView;
  void draw(Canvas& canvas, const Rect&) override {
    for (double x = 0; x < bounds().width(); x += 14) {
      canvas.fillRect({x, 0, 7, bounds().height()}, Color(0.9, 0.3, 0.1));
    }
    for (double y = 0; y < bounds().height(); y += 22) {
      canvas.fillRect({0, y, bounds().width(), 5}, Color(0.1, 0.2, 0.8, 0.7));
    }
  }
};

constexpr double kWidth = 390;
constexpr double kHeight = 844;
const Rect kBar{0, 644, kWidth, 200};

class FrostedBarFrameTest : public RenderTest {};

TEST_F(FrostedBarFrameTest, AChangeReachingIntoTheBarRedrawsABandOfItAsAWholeDrawWould) {
  struct Change {
    const char* name;
    Rect swatch;  // beneath the bar unless `onTop`
    bool onTop;
  };
  // A new row peeking a few points under the bar, a spot in its middle, a
  // spot near its far edge, and a swatch drawn over the bar.
  const Change changes[] = {
      {"row peeking under the top edge", {0, 590, kWidth, 58}, false},
      {"spot in the middle", {180, 730, 24, 24}, false},
      {"spot by the bottom edge", {40, 834, 30, 10}, false},
      {"swatch on the bar", {300, 700, 40, 20}, true},
  };
  const std::optional<UIBlurEffect::Style> styles[] = {
      std::nullopt,                                   // wide: blurred on a reduced picture
      UIBlurEffect::Style::systemUltraThinMaterial};  // narrow: blurred at full size
  for (const auto& style : styles) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) + (style ? " narrow" : " wide"));
      auto controller = std::make_shared<UIViewController>();
      UIView& root = *controller->view();
      root.setBackgroundColor(Color::white());
      root.addSubview(std::make_shared<Stripes>(Rect(0, 0, kWidth, kHeight)));
      auto swatch = std::make_shared<UIView>(change.swatch);
      swatch->setBackgroundColor(Color(0, 0.6, 0.2));
      auto bar = std::make_shared<UIVisualEffectView>(UIBlurEffect{style});
      bar->setFrame(kBar);
      auto title = std::make_shared<UILabel>(Rect(20, 10, 200, 30));
      title->setText("Message");
      bar->contentView()->addSubview(title);
      if (!change.onTop) root.addSubview(swatch);
      root.addSubview(bar);
      if (change.onTop) root.addSubview(swatch);
      auto window = std::make_shared<UIWindow>(Rect(0, 0, kWidth, kHeight));
      window->setRootViewController(controller);
      window->makeKeyAndVisible();
      WindowHostOptions options{std::string("frosted ") + change.name, {kWidth, kHeight}};
      options.redrawCheck = true;
      WindowHost host(window, options);
      host.show();
      host.drawPendingFrame();
      ASSERT_TRUE(misuseChannelIsEmpty());

      // Twice, so that the second frame reuses what the first one put back.
      for (const Color& color : {Color(0.1, 0.1, 0.1), Color(1, 0.9, 0.2)}) {
        swatch->setBackgroundColor(color);
        ASSERT_TRUE(host.drawPendingFrame());
        EXPECT_TRUE(misuseChannelIsEmpty()) << misuseReportsIn(kRedrawCheckDomain).front().message;
        clearRecordedMisuse();
        const double changed = change.swatch.width() * change.swatch.height();
        const double barArea = kBar.width() * kBar.height();
        EXPECT_LT(host.lastFrame().drawnArea, changed + barArea * 0.7);
        EXPECT_GT(host.lastFrame().drawnArea, changed);
        // The blur works out the band, not the whole bar.
        EXPECT_GT(host.lastFrame().blurredArea, 0);
        EXPECT_LT(host.lastFrame().blurredArea, barArea * 0.7);
      }
      host.close();
      UIApplication::shared().reset();
    }
  }
}

TEST_F(FrostedBarFrameTest, ABarWhoseEffectShowsNothingIsNotRedrawnWholeForAChangeUnderIt) {
  // With no effect, or one at zero strength, nothing beneath is read: only
  // the change is drawn. With the effect showing, the bar's band is drawn.
  struct Case {
    const char* name;
    std::optional<UIBlurEffect> effect;
    bool backdrop;
  };
  const Case cases[] = {
      {"no effect", std::nullopt, false},
      {"a plain blur", UIBlurEffect{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<UIViewController>();
    UIView& root = *controller->view();
    root.setBackgroundColor(Color::white());
    root.addSubview(std::make_shared<Stripes>(Rect(0, 0, kWidth, kHeight)));
    const Rect spot{180, 730, 24, 24};
    auto swatch = std::make_shared<UIView>(spot);
    swatch->setBackgroundColor(Color(0, 0.6, 0.2));
    root.addSubview(swatch);
    auto bar = std::make_shared<UIVisualEffectView>(c.effect);
    bar->setFrame(kBar);
    root.addSubview(bar);
    EXPECT_EQ(bar->drawsBackdrop(), c.backdrop);
    auto window = std::make_shared<UIWindow>(Rect(0, 0, kWidth, kHeight));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHostOptions options{std::string("effect ") + c.name, {kWidth, kHeight}};
    options.redrawCheck = true;
    WindowHost host(window, options);
    host.show();
    host.drawPendingFrame();

    swatch->setBackgroundColor(Color(0.1, 0.1, 0.1));
    ASSERT_TRUE(host.drawPendingFrame());
    EXPECT_TRUE(misuseChannelIsEmpty()) << misuseReportsIn(kRedrawCheckDomain).front().message;
    clearRecordedMisuse();
    // The spot, grown by a point of rounding each way.
    const double grownSpot = (spot.width() + 2) * (spot.height() + 2);
    if (c.backdrop) {
      EXPECT_GT(host.lastFrame().drawnArea, 4 * grownSpot);
    } else {
      EXPECT_LE(host.lastFrame().drawnArea, grownSpot);
    }
    EXPECT_EQ(host.lastFrame().blurredArea > 0, c.backdrop);
    host.close();
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
