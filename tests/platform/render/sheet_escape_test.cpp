// Escape in the window closes the top declarative sheet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

// Which presentation the screen starts with: none, a sheet or a full-screen cover.
enum class Shown { nothing, sheet, cover };

// Screen whose sheet and cover flags start from shown. Each dismiss handler appends to the shared
// log, which lets the test see afterwards which presentation was closed.
struct PresentingScreen {
  Shown shown;
  std::shared_ptr<std::vector<std::string>> log;
  View body(Context& context) const {
    auto sheet = context.state(shown == Shown::sheet);
    auto cover = context.state(shown == Shown::cover);
    // The handlers capture their own copy of the shared pointer, so they write into the vector the
    // test still holds.
    auto sink = log;
    return Text("Screen")
        .sheet(
            sheet.binding(), [] { return Text("Sheet"); },
            [sink] { sink->push_back("sheet dismissed"); })
        .fullScreenCover(
            cover.binding(), [] { return Text("Cover"); },
            [sink] { sink->push_back("cover dismissed"); });
  }
};

// Finds the visible top-level Qt window with the given title, or nullptr when none matches; the
// test asserts it exists before sending keys.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

class SheetEscapeTest : public RenderTest {};

TEST_F(SheetEscapeTest, EscapeClosesTheTopSheetOnly) {
  struct Case {
    Shown shown;
    std::vector<std::string> log;
  };
  // Each case pairs a starting presentation with the dismissal log expected after one Escape.
  const Case cases[] = {
      {Shown::sheet, {"sheet dismissed"}},
      {Shown::cover, {}},  // a full-screen cover is not swiped away either
      {Shown::nothing, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shown));
    auto log = std::make_shared<std::vector<std::string>>();
    auto controller = std::make_shared<UIHostingController>(View(PresentingScreen{c.shown, log}));
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHost host(window, {"sheet escape", {390, 844}});
    host.show();
    QWindow* surface = hostWindow("sheet escape");
    ASSERT_NE(surface, nullptr);
    MainQueue::shared().runUntilIdle();
    const std::size_t layers = controller->graph().layers().size();
    // A sheet or cover adds a second layer above the screen, so there are 2 layers when something
    // is shown and 1 otherwise.
    ASSERT_EQ(layers, c.shown == Shown::nothing ? 1u : 2u);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    // sendEvent delivers the key press synchronously to the host's Qt window. The resulting state
    // change still waits on the main queue.
    QCoreApplication::sendEvent(surface, &escape);
    // The update that takes the sheet away runs on the main queue.
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(*log, c.log);
    const bool frontTakesTouches =
        controller->graph().layers().back()->interaction().allowsHitTesting;
    // After Escape the sheet's layer is either gone already or still animating away without hit
    // testing. For the cover and the bare screen, the layer count must not change.
    if (c.shown == Shown::sheet) {
      // It is on its way down and takes no more touches.
      EXPECT_TRUE(controller->graph().layers().size() == 1 || !frontTakesTouches);
    } else {
      EXPECT_EQ(controller->graph().layers().size(), layers);
    }
    host.close();
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
