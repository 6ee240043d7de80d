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
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

// Builds sixty message rows whose bubbles alternate between two colours by parity of i. Rows where
// i % 3 == 0 (0, 3, 6, …) carry a longer text, so row heights are uneven and a scroll step does
// not line up with row edges.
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

// Puts the rows in a leading-aligned lazy stack with zero spacing inside a scroll view, so wheel
// events over the window move this content.
View chatList() { return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows()})); }

// One screen to check: movesPixels says whether a scroll step is expected to shift the kept
// picture, or to leave the moved region empty.
struct Case {
  const char* name;
  std::function<View()> screen;
  bool movesPixels;
};

// Decodes a saved PNG into raw bitmap bytes for a byte-for-byte comparison; gives an empty vector
// when decoding yields no bitmap.
std::vector<std::uint8_t> pixels(const std::filesystem::path& file) {
  const tz::Image image = tz::Image::decode(FileManager::readData(file));
  return image.bitmap() ? image.bitmap()->bytes : std::vector<std::uint8_t>{};
}

class ScrollFrameTest : public RenderTest {};

TEST_F(ScrollFrameTest, AScrollStepShiftsThePictureAndDrawsTheStripThatMovedIn) {
  // The opaque background and the header over the list expect a shift. The gradient case expects
  // an empty moved region on every step.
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
  // Both screenshots of a case are written here and removed at its end, so each case reuses the
  // same two file names.
  const auto folder = std::filesystem::temp_directory_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<UIHostingController>(c.screen());
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHost host(window, {std::string("scroll ") + c.name, {390, 844}});
    // Showing the host, draining the main queue and drawing once gives a complete first frame.
    // Each later frame is then a scroll step measured against it.
    host.show();
    MainQueue::shared().runUntilIdle();
    host.drawPendingFrame();

    for (int step = 0; step < 3; ++step) {
      // Each of the three steps is a wheel event at (195, 400), over the list; the assertion
      // requires that the window accepted the event.
      ASSERT_TRUE(window->sendScrollWheel({{195, 400}, 0, 40, 0, true}));
      MainQueue::shared().runUntilIdle();
      ASSERT_TRUE(host.drawPendingFrame());
      const WindowHostFrame& frame = host.lastFrame();
      if (c.movesPixels) {
        // A shifted frame must move a region taller than 600 points. It must also draw less than a
        // fifth of the window: 390 × 844 / 5 = 65 832 square points.
        EXPECT_GT(frame.moved.height(), 600);
        EXPECT_LT(frame.drawnArea, 390.0 * 844 / 5);
      } else {
        EXPECT_TRUE(frame.moved.isEmpty());
      }
    }
    const auto shifted = folder / "tezmo_scroll_shifted.png";
    const auto drawn = folder / "tezmo_scroll_drawn.png";
    // This shot holds the picture built up by the shifts. Marking the whole window for display
    // forces the next shot to be drawn in full.
    host.saveScreenshot(shifted);
    window->setNeedsDisplay();
    host.saveScreenshot(drawn);
    // A full-height last frame (844) proves the second shot really redrew everything, so the
    // equality below compares shifting against drawing from scratch.
    EXPECT_EQ(host.lastFrame().area.height(), 844);
    EXPECT_TRUE(pixels(shifted) == pixels(drawn)) << "the shifted picture differs";
    // Only when TEZMO_SNAPSHOT_DIR is set is the shifted picture kept, under a name per case; an
    // existing file is overwritten.
    if (const char* out = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      std::filesystem::copy_file(
          shifted, std::filesystem::path(out) / (std::string("scrolled ") + c.name + ".png"),
          std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove(shifted);
    std::filesystem::remove(drawn);
    host.close();
    // Resetting the shared application keeps one case's window and state from reaching the next.
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
