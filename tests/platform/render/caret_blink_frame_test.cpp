// A focused field's caret blinks in a window by drawing its own rectangle
// (and a point around it) again, as a whole draw of the window would show
// it: no update of the screen's views and no more of the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

struct ChatLikeScreen {
  View body(Context& context) const {
    auto text = context.state(std::string("Hello"));
    auto focused = context.state(true);
    return VStack({ScrollView(LazyVStack(HorizontalAlignment::leading, 8,
                                         {ForEach(40,
                                                  [](int i) {
                                                    return Text("Message " + std::to_string(i) +
                                                                " with a few words in it")
                                                        .padding(10);
                                                  })})),
                   TextField("Message", text.binding())
                       .focused(focused.binding())
                       .accessibilityIdentifier("field")
                       .padding(16)})
        .background(View(Color::white()));
  }
};

class CaretBlinkFrameTest : public RenderTest {};

TEST_F(CaretBlinkFrameTest, ABlinkDrawsOnlyTheCaretsRectangle) {
  auto controller = std::make_shared<UIHostingController>(View(ChatLikeScreen{}));
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  WindowHostOptions options{"caret blink", {390, 844}};
  options.redrawCheck = true;
  WindowHost host(window, options);
  host.show();
  MainQueue::shared().useVirtualClock();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();
  ASSERT_TRUE(misuseChannelIsEmpty());

  const Node& field = *findIdentifier(controller->graph(), "field");
  const auto& content = contentOf<TextInputContent>(field);
  ASSERT_TRUE(content.caretOffset);
  const Rect caret = content.textLayout->caretRect(*content.caretOffset);
  // A point of slack on each side, rounded out to whole pixels.
  const double most = (caret.width() + 6) * (caret.height() + 6);
  const std::uint64_t updates = controller->graph().updateCount();
  for (int flip = 0; flip < 4; ++flip) {
    SCOPED_TRACE(flip);
    MainQueue::shared().advance(0.5);
    ASSERT_TRUE(host.drawPendingFrame()) << "the blink drew nothing";
    EXPECT_GT(host.lastFrame().drawnArea, caret.width() * caret.height());
    EXPECT_LE(host.lastFrame().drawnArea, most);
    EXPECT_TRUE(misuseChannelIsEmpty());
    clearRecordedMisuse();
  }
  EXPECT_EQ(controller->graph().updateCount(), updates) << "a blink updated the screen";
  host.close();
}

}  // namespace
}  // namespace tz::testing
