// A focused field's caret blinks in a window by drawing its own rectangle
// (and a point around it) again, as a whole draw of the window would show
// it: no update of the screen's views and no more of the window, also where
// the field lies on a frosted background whose blur reads the list beneath.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/canvas.h"
#include "graphics/path.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/drawing.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/representable.h"
#include "swiftui/view.h"
#include "uikit/visual_effect_view.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

constexpr double kBlurRadius = 15;

// Tells the window that its frame reads what lies beneath, as a message
// bar's frosted background does; the blur itself is drawn beside it.
class BackdropMarker : public UIVisualEffectView {
 public:
  bool drawsBackdrop() const override { return true; }
};

// The list beneath blurred, under a light tint.
View frostedBackground() {
  return ZStack(
      {UIViewRepresentable<BackdropMarker>([] { return std::make_shared<BackdropMarker>(); }),
       CanvasView(kBlurRadius,
                  [](Canvas& canvas, const Size& size) {
                    canvas.drawBackdropBlur(Path::rect(Rect(0, 0, size.width, size.height)),
                                            kBlurRadius);
                  }),
       View(Color(1, 1, 1, 0.7))});
}

// A list of messages with the message field at the bottom: beside the list
// on a plain background, or over it on a frosted bar.
struct ChatLikeScreen {
  bool frosted = false;

  View body(Context& context) const {
    auto text = context.state(std::string("Hello"));
    auto focused = context.state(true);
    View list = ScrollView(LazyVStack(
        HorizontalAlignment::leading, 8, {ForEach(40, [](int i) {
          return Text("Message " + std::to_string(i) + " with a few words in it").padding(10);
        })}));
    View field = TextField("Message", text.binding())
                     .focused(focused.binding())
                     .accessibilityIdentifier("field")
                     .padding(16);
    if (!frosted) return VStack({list, field}).background(View(Color::white()));
    return ZStack(Alignment::bottom(), {list, field.background(frostedBackground())})
        .background(View(Color::white()));
  }
};

class CaretBlinkFrameTest : public RenderTest {};

TEST_F(CaretBlinkFrameTest, ABlinkDrawsOnlyTheCaretsRectangle) {
  struct Case {
    const char* name;
    bool frosted;
    double scrolled;  // points the list is scrolled before the blinks
  };
  const Case cases[] = {
      {"plain background", false, 0},
      {"frosted bar over the list", true, 0},
      {"frosted bar over a scrolled list", true, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<UIHostingController>(View(ChatLikeScreen{c.frosted}));
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHostOptions options{std::string("caret blink ") + c.name, {390, 844}};
    options.redrawCheck = true;
    WindowHost host(window, options);
    host.show();
    MainQueue::shared().useVirtualClock();
    MainQueue::shared().runUntilIdle();
    host.drawPendingFrame();
    if (c.scrolled > 0) {
      ASSERT_TRUE(window->sendScrollWheel({{195, 400}, 0, c.scrolled, 0, true}));
      MainQueue::shared().runUntilIdle();
      ASSERT_TRUE(host.drawPendingFrame()) << "the scroll drew nothing";
      // Its indicator fades out before the blinks are counted.
      MainQueue::shared().advance(3);
      host.drawPendingFrame();
    }
    ASSERT_TRUE(misuseChannelIsEmpty()) << misuseReportsIn(kRedrawCheckDomain).front().message;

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
      EXPECT_TRUE(misuseChannelIsEmpty()) << misuseReportsIn(kRedrawCheckDomain).front().message;
      clearRecordedMisuse();
    }
    EXPECT_EQ(controller->graph().updateCount(), updates) << "a blink updated the screen";
    host.close();
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
