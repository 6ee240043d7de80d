// A wheel step on a long chat in a real window shifts the kept picture and
// draws only what moved in or changed, with the same pixels as a full redraw.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chat/conversation_view/chat_scene_view.h"
#include "chat_screen_fixture.h"
#include "render/window_host.h"
#include "snapshot_support.h"
#include "swiftui/hosting_controller.h"
#include "uikit/animation.h"

namespace tz::testing {
namespace {

class ChatScrollFrameTest : public ChatScreenTest {
 protected:
  std::vector<std::uint8_t> pixels(const std::filesystem::path& file) {
    const Image image = Image::decode(FileManager::readData(file));
    return image.bitmap() ? image.bitmap()->bytes : std::vector<std::uint8_t>{};
  }
};

TEST_F(ChatScrollFrameTest, AWheelStepOnALongChatDrawsOnlyTheStripAndWhatChanged) {
  ScopedAppDrawing drawing;
  const Chat chat = longChat(250);
  ASSERT_EQ(chat.messages.size(), 500u);
  auto controller =
      std::make_shared<UIHostingController>(ui::View(ChatSceneView(
                                                         chat, [] {}, screenServices))
                                                .environment<ChatInputServicesKey>(inputServices));
  window->setRootViewController(controller);
  // The host redraws everything while a UIKit animation runs.
  ASSERT_EQ(animation::runningCount(), 0u);
  WindowHost host(window, {"chat scroll frames", {390, 844}});
  host.show();
  // The host puts the queue on the real clock; back on the virtual one the
  // opening animations (the list settling for 0.15 s) are played to their
  // end, however fast this build runs.
  MainQueue::shared().useVirtualClock();
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(1);
  host.drawPendingFrame();
  const double window = 390.0 * 844;

  // Up from the end, where the chat opens, then down again. The strip that
  // moved in is drawn, and what lies over the list: the header's ornament, the
  // translucent input bar (where it is and where its shifted copy went) and,
  // from the second step on, the scroll-to-end button.
  const double steps[] = {-48, -48, -48, -48, 48, 48};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    ASSERT_TRUE(this->window->sendScrollWheel({{195, 400}, 0, steps[i], 0, false}));
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(host.drawPendingFrame());
    const WindowHostFrame& frame = host.lastFrame();
    EXPECT_GT(frame.moved.height(), 500) << "the list's picture is shifted";
    EXPECT_LT(frame.drawnArea, window * (i == 1 ? 0.45 : 0.4));
  }
  // Away from both ends (and past where the scroll-to-end button shows) a
  // step is one update that only moves the list: no state above the rows
  // changes, so no row is built again.
  ASSERT_TRUE(this->window->sendScrollWheel({{195, 400}, 0, -96, 0, false}));
  MainQueue::shared().runUntilIdle();
  const std::uint64_t updates = controller->graph().updateCount();
  ASSERT_TRUE(this->window->sendScrollWheel({{195, 400}, 0, -48, 0, false}));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(controller->graph().updateCount(), updates + 1);
  host.drawPendingFrame();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();

  const std::filesystem::path shifted = root / "shifted.png";
  const std::filesystem::path drawn = root / "drawn.png";
  host.saveScreenshot(shifted);
  this->window->setNeedsDisplay();
  host.saveScreenshot(drawn);
  EXPECT_EQ(host.lastFrame().area.height(), 844) << "the second picture is drawn whole";
  const auto expected = pixels(drawn);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(pixels(shifted) == expected) << "the shifted picture differs from a full redraw";
  if (const char* out = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    std::filesystem::copy_file(shifted, std::filesystem::path(out) / "chat scrolled in window.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  host.close();
}

}  // namespace
}  // namespace tz::testing
