// A scroll step in a window: the kept picture is shifted and only the strip
// that moved in is drawn, giving the same pixels as drawing everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_manager.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view.h"
#include "uikit/label.h"
#include "uikit/scroll_view.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

View rows() {
  return ForEach(60, [](int i) {
    const Color bubble = i % 2 == 0 ? Color::fromRGB(0x007AFF) : Color::white(0.9);
    return Text("Message " + std::to_string(i) +
                (i % 3 == 0 ? " that wraps onto a second line of the bubble" : ""))
        .padding(12)
        .background(RoundedRectangle(14).fill(bubble))
        .padding(EdgeInsets{4, 12, 4, 12});
  });
}

View chatList() { return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows()})); }

struct Case {
  const char* name;
  std::function<View()> screen;
  bool movesPixels;
};

std::vector<std::uint8_t> pixels(const std::filesystem::path& file) {
  const tz::Image image = tz::Image::decode(FileManager::readData(file));
  return image.bitmap() ? image.bitmap()->bytes : std::vector<std::uint8_t>{};
}

class ScrollFrameTest : public RenderTest {};

TEST_F(ScrollFrameTest, AScrollStepShiftsThePictureAndDrawsTheStripThatMovedIn) {
  const Case cases[] = {
      {"plain background", [] { return chatList().background(View(Color::white())); }, true},
      {"header over the list",
       [] {
         return ZStack(Alignment::top(),
                       {chatList(), View(Color(1, 0.8, 0.2, 0.9)).frame(std::nullopt, 60)})
             .background(View(Color::white()));
       },
       true},
      {"gradient behind the list",
       [] {
         return chatList().background(View(LinearGradient({Color::white(), Color(0.8, 0.9, 1)},
                                                          UnitPoint::top(), UnitPoint::bottom())));
       },
       false},
  };
  const auto folder = std::filesystem::temp_directory_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<UIHostingController>(c.screen());
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHost host(window, {std::string("scroll ") + c.name, {390, 844}});
    host.show();
    MainQueue::shared().runUntilIdle();
    host.drawPendingFrame();

    for (int step = 0; step < 3; ++step) {
      ASSERT_TRUE(window->sendScrollWheel({{195, 400}, 0, 40, 0, true}));
      MainQueue::shared().runUntilIdle();
      ASSERT_TRUE(host.drawPendingFrame());
      const WindowHostFrame& frame = host.lastFrame();
      if (c.movesPixels) {
        EXPECT_GT(frame.moved.height(), 600);
        EXPECT_LT(frame.drawnArea, 390.0 * 844 / 5);
      } else {
        EXPECT_TRUE(frame.moved.isEmpty());
      }
    }
    const auto shifted = folder / "tezmo_scroll_shifted.png";
    const auto drawn = folder / "tezmo_scroll_drawn.png";
    host.saveScreenshot(shifted);
    window->setNeedsDisplay();
    host.saveScreenshot(drawn);
    EXPECT_EQ(host.lastFrame().area.height(), 844);
    EXPECT_TRUE(pixels(shifted) == pixels(drawn)) << "the shifted picture differs";
    if (const char* out = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      std::filesystem::copy_file(
          shifted, std::filesystem::path(out) / (std::string("scrolled ") + c.name + ".png"),
          std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(shifted);
    std::filesystem::remove(drawn);
    host.close();
    UIApplication::shared().reset();
  }
}

TEST_F(ScrollFrameTest, AUIKitScrollViewShiftsItsPictureToo) {
  auto controller = std::make_shared<UIViewController>();
  controller->view()->setBackgroundColor(Color::white());
  auto scroll = std::make_shared<UIScrollView>(Rect(0, 100, 390, 600));
  scroll->setBackgroundColor(Color::white(0.97));
  scroll->setClipsToBounds(true);
  scroll->setContentSize({390, 3000});
  for (int i = 0; i < 50; ++i) {
    auto card = std::make_shared<UIView>(Rect(16, 10 + i * 60, 358, 50));
    card->setBackgroundColor(i % 2 == 0 ? Color::fromRGB(0x007AFF) : Color::white(0.85));
    card->layer().cornerRadius = 12;
    auto label = std::make_shared<UILabel>(Rect(12, 14, 300, 22));
    label->setText("Row " + std::to_string(i));
    card->addSubview(label);
    scroll->addSubview(card);
  }
  controller->view()->addSubview(scroll);
  // A bar over the top of the list.
  auto bar = std::make_shared<UIView>(Rect(0, 90, 390, 40));
  bar->setBackgroundColor(Color(1, 0.8, 0.2, 0.9));
  controller->view()->addSubview(bar);
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  WindowHost host(window, {"uikit scroll", {390, 844}});
  host.show();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();
  for (int step = 1; step <= 3; ++step) {
    scroll->setContentOffset({0, 40.0 * step});
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(host.drawPendingFrame());
    EXPECT_GT(host.lastFrame().moved.height(), 500);
    EXPECT_LT(host.lastFrame().drawnArea, 390.0 * 844 / 5);
  }
  const auto folder = std::filesystem::temp_directory_path();
  const auto shifted = folder / "tezmo_uikit_scroll_shifted.png";
  const auto drawn = folder / "tezmo_uikit_scroll_drawn.png";
  host.saveScreenshot(shifted);
  window->setNeedsDisplay();
  host.saveScreenshot(drawn);
  EXPECT_TRUE(pixels(shifted) == pixels(drawn)) << "the shifted picture differs";
  if (const char* out = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    std::filesystem::copy_file(shifted, std::filesystem::path(out) / "scrolled uikit list.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove(shifted);
  std::filesystem::remove(drawn);
}

}  // namespace
}  // namespace tz::testing
