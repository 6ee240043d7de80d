// A sheet's top corners are rounded and what lies beneath shows in their
// cut-outs, in a picture drawn whole and in a window drawn frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_manager.h"
#include "misuse_channel.h"
#include "render/view_snapshot.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "uikit/scroll_view.h"
#include "uikit/sheet_presentation_controller.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

const Color kScreen = Color(1, 0, 0);
// The screen under the sheet's dimming.
const Color kDimmedScreen = Color(0.8, 0, 0);
const Color kSheet = Color(0, 0, 1);

std::shared_ptr<UIWindow> windowWith(const std::shared_ptr<UIViewController>& root) {
  root->view()->setBackgroundColor(kScreen);
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  return window;
}

// A sheet whose own view is clear, filled by a subview of the sheet's colour:
// the subview is what must be cut at the corners.
std::shared_ptr<UIViewController> filledSheet(UIModalPresentationStyle style,
                                              UISheetPresentationController::Detent detent) {
  auto sheet = std::make_shared<UIViewController>();
  sheet->modalPresentationStyle = style;
  sheet->sheetPresentationController()->detents = {detent};
  sheet->view()->setBackgroundColor(Color::clear());
  auto content = std::make_shared<UIView>(Rect(0, 0, 390, 844));
  content->setBackgroundColor(kSheet);
  sheet->view()->addSubview(content);
  return sheet;
}

std::vector<std::uint8_t> pixels(const std::filesystem::path& file) {
  const Image image = Image::decode(FileManager::readData(file));
  return image.bitmap() ? image.bitmap()->bytes : std::vector<std::uint8_t>{};
}

class SheetCornersTest : public RenderTest {};

TEST_F(SheetCornersTest, ASheetsTopCornersShowTheDimmedScreenAndItsBottomOnesAreSquare) {
  using Detent = UISheetPresentationController::Detent;
  struct Case {
    const char* name;
    UIModalPresentationStyle style;
    Detent detent;
  };
  const Case cases[] = {
      {"page sheet, large", UIModalPresentationStyle::pageSheet, Detent::large()},
      {"form sheet, medium", UIModalPresentationStyle::formSheet, Detent::medium()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<UIViewController>();
    auto window = windowWith(root);
    auto sheet = filledSheet(c.style, c.detent);
    root->present(sheet, false);
    MainQueue::shared().runUntilIdle();
    window->layoutIfNeeded();
    const Rect frame = sheet->view()->frame();
    ASSERT_GT(frame.minY(), 0);
    const Image image = renderViewToImage(*window, 2);

    struct Probe {
      const char* where;
      Point point;
      Color expected;
    };
    const double top = frame.minY();
    const Probe probes[] = {
        {"top left cut-out", {0.5, top + 0.5}, kDimmedScreen},
        {"top right cut-out", {389.5, top + 0.5}, kDimmedScreen},
        {"top edge", {195, top + 0.5}, kSheet},
        {"left edge below the curve", {0.5, top + 12}, kSheet},
        {"bottom left corner", {0.5, 843.5}, kSheet},
        {"bottom right corner", {389.5, 843.5}, kSheet},
        {"above the sheet", {195, top - 5}, kDimmedScreen},
    };
    for (const Probe& probe : probes) {
      EXPECT_TRUE(colorNear(colorAt(image, probe.point.x, probe.point.y), probe.expected, 0.05))
          << probe.where;
    }
    root->dismiss(false);
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
  }
}

// Rows of alternating colours from the very top of a scroll view.
std::shared_ptr<UIScrollView> stripedList(const Size& size) {
  auto scroll = std::make_shared<UIScrollView>(Rect({0, 0}, size));
  // Opaque and clipping: the window shifts its picture when it scrolls.
  scroll->setBackgroundColor(Color::white());
  scroll->setClipsToBounds(true);
  scroll->setContentSize({size.width, 3000});
  for (int i = 0; i < 60; ++i) {
    auto row = std::make_shared<UIView>(Rect(0, i * 50, size.width, 50));
    row->setBackgroundColor(i % 2 == 0 ? kSheet : Color(0, 0.8, 0.3));
    scroll->addSubview(row);
  }
  return scroll;
}

// The sheet slides in and its list scrolls both ways with the window's
// picture shifted: every frame matches the window drawn whole (the redraw
// check), and the corners stay cut.
TEST_F(SheetCornersTest, CornersStayCutWhileTheSheetSlidesInAndItsListScrolls) {
  auto root = std::make_shared<UIViewController>();
  // Stripes under the sheet, so that a moved cut-out would show.
  for (int i = 0; i < 20; ++i) {
    auto stripe = std::make_shared<UIView>(Rect(0, i * 42, 390, 21));
    stripe->setBackgroundColor(Color(1, 1, 0));
    root->view()->addSubview(stripe);
  }
  auto window = windowWith(root);
  WindowHostOptions options{"sheet corners", {390, 844}};
  options.redrawCheck = true;
  WindowHost host(window, options);
  host.show();
  MainQueue::shared().useVirtualClock();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();

  auto sheet = std::make_shared<UIViewController>();
  sheet->modalPresentationStyle = UIModalPresentationStyle::pageSheet;
  sheet->sheetPresentationController()->detents = {UISheetPresentationController::Detent::medium()};
  auto list = stripedList({390, 844});
  sheet->view()->addSubview(list);
  root->present(sheet, true);
  int frames = 0;
  for (int step = 0; step < 40; ++step) {
    MainQueue::shared().advance(1.0 / 60);
    if (host.drawPendingFrame()) ++frames;
  }
  EXPECT_GE(frames, 5) << "the slide was drawn as it went";
  ASSERT_EQ(root->presentedViewController(), sheet);
  ASSERT_FALSE(sheet->isBeingPresented());
  list->setFrame(sheet->view()->bounds());
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();

  const double top = sheet->view()->frame().minY();
  const auto folder = std::filesystem::temp_directory_path();
  const auto shifted = folder / "tezmo_sheet_corners_shifted.png";
  const auto drawn = folder / "tezmo_sheet_corners_drawn.png";
  // Down, further down, then back up: the cut-outs' pixels are carried both
  // ways by the shift.
  for (double offset : {35.0, 70.0, 20.0}) {
    SCOPED_TRACE(offset);
    list->setContentOffset({0, offset});
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(host.drawPendingFrame());
    EXPECT_GT(host.lastFrame().moved.height(), 200) << "the list's picture is shifted";
    host.saveScreenshot(shifted);
    const Image image = Image::decode(FileManager::readData(shifted), 1);
    const double scale = double(image.pixelWidth()) / 390;
    // The dimmed screen (red or yellow stripes), not the list's blue or green.
    const Color corner = image.bitmap()->color(0, static_cast<int>((top + 0.5) * scale));
    EXPECT_GT(corner.red(), 0.7) << "the top left cut-out: " << corner.hexString(true);
  }
  window->setNeedsDisplay();
  host.saveScreenshot(drawn);
  EXPECT_TRUE(pixels(shifted) == pixels(drawn)) << "the shifted picture differs";
  EXPECT_TRUE(noReportsIn(kRedrawCheckReports));
  std::filesystem::remove(shifted);
  std::filesystem::remove(drawn);
  host.close();
}

}  // namespace
}  // namespace tz::testing
