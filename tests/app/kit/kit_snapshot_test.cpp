/*
 * Pixel tests that render kit views to PNG at scale 2, decode the image and sample colours at
 * points taken from the laid-out nodes' frames. decodeAndKeep also writes each PNG into the folder
 * named by TEZMO_SNAPSHOT_DIR when that variable is set, so the images can be inspected, and
 * decodes the same data for the checks either way. pixelsNear counts matching samples on a
 * half-point grid, which at scale 2 means one sample per pixel. The tests cover ErrorView's icon,
 * title and filled button, a titled bar over content, a bar blurring sharp stripes beneath it, and
 * the copied toast shown in a real window, using RenderTest and its colour helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/error_view.h"
#include "app/kit/symbol_toast_view.h"
#include "app/kit/titled_bar_view.h"
#include "foundation/file_manager.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

const Color kWhite = Color::white();
const Color kAccentBlue = Color::fromRGB(0x2E6FF2);
const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);

Image decodeAndKeep(const Data& png, const std::string& name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  // Decoding at scale 2, the same scale the tests render at, lets image coordinates be given in
  // points.
  return Image::decode(png, 2);
}

// How many pixels inside a rectangle (points) are near `color`.
int pixelsNear(const Image& image, const Rect& rect, const Color& color) {
  int count = 0;
  // Half-point steps visit each pixel of a scale-2 image once; a 350x30 rect gives 700 x 60 =
  // 42000 samples.
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      if (colorNear(colorAt(image, x, y), color, 0.08)) ++count;
    }
  }
  return count;
}

class KitSnapshotTest : public RenderTest {};

TEST_F(KitSnapshotTest, ErrorViewDrawsItsTextsAndFilledButton) {
  ui::ViewGraph graph(
      ui::View(ErrorView{ui::Circle().fill(kRed).frame(80, 80).accessibilityIdentifier("icon"),
                         "No Camera Access",
                         "Allow access to the camera in Settings to scan documents and photos.",
                         "Open Settings", [] {}, 16}),
      {390, 844}, {47, 0, 34, 0});
  graph.update();
  const Image image = decodeAndKeep(renderGraphToPNG(graph, 2), "kit_error_view.png");

  const ui::Node& icon = *ui::findIdentifier(graph, "icon");
  EXPECT_TRUE(colorNear(colorAt(image, icon.frame.midX(), icon.frame.midY()), kRed));
  const ui::Node& title = *ui::findText(graph, "No Camera Access");
  EXPECT_GT(darkPixels(image, title.frame), 300);
  const Rect button = ui::findType(graph, "Button")->frame;
  // The button's top is 844 - 34 - 50 - 45 = 715, and its 270 width runs from x 60 to 330.
  EXPECT_EQ(button, Rect(60, 844 - 34 - 50 - 45, 270, 45));
  // A point 12 in from the left edge at mid height lies inside the filled shape, past the corner
  // curve.
  EXPECT_TRUE(colorNear(colorAt(image, button.minX() + 12, button.midY()), kAccentBlue));
  // A point 1 in from the top-left corner lies outside the rounded corner, where nothing is drawn.
  EXPECT_TRUE(colorNear(colorAt(image, button.minX() + 1, button.minY() + 1), Color::clear()))
      << "rounded corners leave the empty screen";
  const ui::Node& caption = *ui::findText(graph, "Open Settings");
  // More than 100 white samples inside the caption's frame show white text drawn over the blue
  // fill.
  EXPECT_GT(pixelsNear(image, caption.frame, kWhite), 100) << "white caption on the blue";
  // Nothing is drawn 20 points below the button.
  EXPECT_TRUE(colorNear(colorAt(image, 195, button.maxY() + 20), Color::clear()));
}

TEST_F(KitSnapshotTest, TitledBarLiesOverTheTopOfTheContent) {
  const Color tint = Color::fromRGB(0xF2D7A0);
  ui::ViewGraph graph(
      ui::VStack(0, {ui::View(TitledBarView{
                         "Appearance", 20, ui::Alignment::center(), EdgeInsets{}, 60, tint, 15, 1,
                         BarViewSeparator::bottom, EdgeInsets{0, 20, 0, 20},
                         ui::HStack({ui::Circle().fill(kBlue).frame(30, 30), ui::Spacer()})}),
                     ui::View(kWhite)}),
      {390, 844}, {47, 0, 34, 0});
  graph.update();
  const Image image = decodeAndKeep(renderGraphToPNG(graph, 2), "kit_titled_bar.png");

  const ui::Node& title = *ui::findText(graph, "Appearance");
  EXPECT_NEAR(title.frame.midX(), 195, 1);
  EXPECT_GT(darkPixels(image, title.frame), 300);
  // y 52 is inside the 60-point bar below the 47-point safe-area top. y 10 is in the status-bar
  // area, so the tint is expected to extend above the safe area.
  EXPECT_TRUE(colorNear(colorAt(image, 300, 47 + 5), tint, 0.06)) << "the bar's tint";
  EXPECT_TRUE(colorNear(colorAt(image, 300, 10), tint, 0.06)) << "reaches under the status bar";
  // The blue circle's centre: the 20-point leading inset plus the 15-point radius gives x 35, and
  // 47 + 30 = 77 is the bar's vertical middle.
  EXPECT_TRUE(colorNear(colorAt(image, 35, 47 + 30), kBlue)) << "the leading content";
  // 47 + 60 + 20 = 127 lies below the bar, where the white view is.
  EXPECT_TRUE(colorNear(colorAt(image, 300, 47 + 60 + 20), kWhite)) << "content below";
}

// Sharp red and blue stripes scroll under a clear bar: the bar shows them
// blurred into one another, and a bar without blur shows them as they are.
TEST_F(KitSnapshotTest, ABarBlursWhatLiesBeneathIt) {
  std::vector<ui::View> stripes;
  // 39 stripes of 10 points, alternating red and blue, span the full 390-point width.
  for (int i = 0; i < 39; ++i)
    stripes.push_back(ui::View(i % 2 ? kBlue : kRed).frame(10, std::nullopt));
  for (const double blur : {15.0, 0.0}) {
    SCOPED_TRACE(blur);
    ui::ViewGraph graph(
        ui::ZStack(ui::Alignment::top(),
                   {ui::HStack(ui::VerticalAlignment::center, 0.0, stripes),
                    ui::View(TitledBarView{"", 20, ui::Alignment::center(), EdgeInsets{}, 60,
                                           Color::clear(), blur, 1, BarViewSeparator::none,
                                           EdgeInsets{}, ui::Spacer()})}),
        {390, 844}, {47, 0, 34, 0});
    graph.update();
    const Image image = decodeAndKeep(renderGraphToPNG(graph, 2),
                                      blur > 0 ? "kit_bar_blur.png" : "kit_bar_no_blur.png");
    // inBar lies 15 points into the bar, below the safe-area top. below is far down the screen,
    // where the stripes are not covered.
    const Rect inBar(20, 47 + 15, 350, 30);
    const Rect below(20, 300, 350, 30);
    const int sharp = pixelsNear(image, inBar, kRed) + pixelsNear(image, inBar, kBlue);
    // 350 x 30 points at 4 samples per point gives 42000 samples, matching pixelsNear's grid.
    const int all = static_cast<int>(inBar.width() * inBar.height() * 4);
    EXPECT_GT(pixelsNear(image, below, kRed) + pixelsNear(image, below, kBlue), all / 2)
        << "sharp stripes beneath";
    if (blur > 0) {
      // With blur, fewer than 2100 samples (1/20) may keep a pure stripe colour; without blur,
      // more than 21000 (half) must.
      EXPECT_LT(sharp, all / 20) << "blurred in the bar";
    } else {
      EXPECT_GT(sharp, all / 2) << "sharp in a bar without blur";
    }
  }
}

TEST_F(KitSnapshotTest, CopiedToastShowsItsSymbolAndTitleInACapsule) {
  const Color background = Color::fromRGB(0x3A6B4C);
  auto window = std::make_shared<UIWindow>();
  auto screen = std::make_shared<UIViewController>();
  screen->view()->setBackgroundColor(background);
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  const auto& toast = SymbolToastView::copied();
  // Shown without animation, so its frame is final after the next layout.
  toast->show(screen->view(), false, 3);
  window->layoutIfNeeded();
  const Image image = decodeAndKeep(renderViewToPNG(*window, 2), "kit_copied_toast.png");

  const Rect frame = toast->frame();
  // A 160x50 capsule is centred horizontally: (390 - 160) / 2 = 115.
  ASSERT_EQ(frame, Rect(115, 57, 160, 50));
  EXPECT_TRUE(colorNear(colorAt(image, frame.minX() + 1, frame.minY() + 1), background))
      << "capsule corners";
  EXPECT_FALSE(colorNear(colorAt(image, frame.midX(), frame.minY() + 4), background, 0.1))
      << "the capsule is drawn";
  // The icon and title frames are in the toast's own coordinates, so they are converted to the
  // window's before sampling the image.
  const Rect icon = toast->convertRectTo(toast->iconView()->frame(), window.get());
  EXPECT_GT(pixelsNear(image, icon, kAccentBlue), 40) << "the symbol in the accent blue";
  const Rect title = toast->convertRectTo(toast->titleLabel()->frame(), window.get());
  EXPECT_GT(darkPixels(image, title, 0.3), 100) << "the dark title";
  EXPECT_TRUE(colorNear(colorAt(image, 20, 400), background));
  // Advances the clock by 4, past the 3 passed to show, so work the toast scheduled within that
  // span runs before the test ends.
  MainQueue::shared().advance(4);
}

}  // namespace
}  // namespace tz::testing
