// Declarative animations in a window: a frame redraws what the animation
// moved (where it was and where it is), not the whole screen, and the
// animated values are what is drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "misuse_channel.h"
#include "render/view_snapshot.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/drawing.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

// A white screen with a 40 x 40 dot at (100, 300) of the screen that starts its
// animation when it appears, and a blurred blob at the top.
// With `inReader`, the dot is made by a geometry reader that reads the
// state while it lays out.
struct DotScreen {
  std::function<View(View dot, bool on)> animate;
  bool inReader = false;

  View body(Context& context) const {
    const State<bool> on = context.state(false);
    const View dot = Circle().fill(Color(0, 0.4, 1)).frame(40.0, 40.0);
    const auto animate = this->animate;
    const View moving = inReader ? GeometryReader([animate, dot, on](const GeometryProxy&) {
                                     return animate(dot, on.get()).frame(40.0, 40.0);
                                   }).frame(40.0, 40.0)
                                 : animate(dot, on.get());
    return ZStack(Alignment::topLeading(),
                  {View(Color::white()),
                   Circle().fill(Color(0.2, 0.8, 0.4)).frame(120.0, 120.0).blur(30),
                   moving.padding(EdgeInsets{300, 100, 0, 0})})
        .onAppear([on] { on.set(true); });
  }
};

std::vector<std::uint8_t> shownBytes(WindowHost& host) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tezmo_animation_frame_" + std::to_string(::getpid()) + ".png");
  host.saveScreenshot(path);
  const tz::Image image = tz::Image::decode(FileManager::readData(path));
  std::filesystem::remove(path);
  return image.bitmap() ? image.bitmap()->bytes : std::vector<std::uint8_t>{};
}

class AnimationFrameTest : public RenderTest {};

TEST_F(AnimationFrameTest, AFrameRedrawsOnlyWhatTheAnimationMoves) {
  struct Case {
    const char* name;
    std::function<View(View, bool)> animate;
    bool inReader;
    Rect reach;  // all the dot may cover on its way (window points; the screen
                 // starts below the 47-point top safe area)
  };
  // The finite animations last long enough for six frames on a loaded machine.
  const Case cases[] = {
      {"endless pulse",
       [](View dot, bool on) {
         return dot.scaleEffect(on ? 1.5 : 1)
             .animation(Animation::easeInOut(0.3).repeatForever(true), on);
       },
       false, Rect(90, 337, 60, 60)},
      {"endless pulse of a custom drawing",
       [](View, bool on) {
         return CanvasView([](Canvas& canvas, const Size& size) {
                  canvas.fillPath(Path::ellipse({0, 0, size.width, size.height}), Color(0, 0.4, 1));
                })
             .frame(40.0, 40.0)
             .scaleEffect(on ? 1.5 : 1)
             .animation(Animation::easeInOut(0.3).repeatForever(true), on);
       },
       false, Rect(90, 337, 60, 60)},
      {"endless pulse in a geometry reader",
       [](View dot, bool on) {
         return dot.scaleEffect(on ? 1.5 : 1)
             .animation(Animation::easeInOut(0.3).repeatForever(true), on);
       },
       true, Rect(90, 337, 60, 60)},
      {"move",
       [](View dot, bool on) {
         return dot.offset(on ? 60 : 0, 0).animation(Animation::linear(8), on);
       },
       false, Rect(100, 347, 100, 40)},
      {"fade",
       [](View dot, bool on) {
         return dot.opacity(on ? 0.2 : 1).animation(Animation::linear(8), on);
       },
       false, Rect(100, 347, 40, 40)},
  };
  for (const Case& c : cases) {
    auto controller = std::make_shared<UIHostingController>(View(DotScreen{c.animate, c.inReader}));
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHost host(window, {std::string("animation ") + c.name, {390, 844}});
    host.show();
    // The screen appears and its animation starts; then only frames of it.
    int frames = 0;
    double largest = 0;
    std::uint64_t seen = host.lastFrame().sequence;
    std::vector<std::vector<std::uint8_t>> pictures;
    // Waiting never blocks for good, should the animation end early on a
    // slow machine: the test then fails instead of hanging.
    QTimer wake;
    wake.start(50);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames < 6 && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      const WindowHostFrame frame = host.lastFrame();
      if (frame.sequence == seen) continue;
      seen = frame.sequence;
      // The first frames draw the screen and the update that starts the
      // animation.
      if (frame.area.size == window->bounds().size) continue;
      ++frames;
      largest = std::max(largest, frame.drawnArea);
      EXPECT_TRUE(c.reach.insetBy(-3, -3).contains(frame.area))
          << c.name << " drew " << frame.area.minX() << "," << frame.area.minY() << " "
          << frame.area.width() << "x" << frame.area.height();
      if (pictures.size() < 2) pictures.push_back(shownBytes(host));
    }
    EXPECT_GE(frames, 6) << c.name;
    EXPECT_LT(largest, 0.05 * 390 * 844) << c.name;
    ASSERT_EQ(pictures.size(), 2u) << c.name;
    EXPECT_NE(pictures[0], pictures[1]) << c.name << ": the animation is drawn as it goes";
    host.close();
  }
}

// A frame is drawn some time after the animation's step that asked for it
// (other work runs in between on a busy machine): what it draws must still
// match the window drawn whole at that moment, frame after frame, also when
// the animation turns back or ends in between.
TEST_F(AnimationFrameTest, FramesDrawnAfterTheirAnimationStepMatchAWholeRedraw) {
  struct Case {
    const char* name;
    std::function<View(View, bool)> animate;
  };
  const Case cases[] = {
      {"quick shuttle",
       [](View dot, bool on) {
         return dot.offset(on ? 200 : 0, 0)
             .animation(Animation::linear(0.05).repeatForever(true), on);
       }},
      {"spring",
       [](View dot, bool on) {
         return dot.offset(on ? 150 : 0, on ? 200 : 0).animation(Animation::spring(0.3), on);
       }},
      {"pulse",
       [](View dot, bool on) {
         return dot.scaleEffect(on ? 2.5 : 1)
             .animation(Animation::easeInOut(0.04).repeatForever(true), on);
       }},
  };
  // How long after each step its frame is drawn (seconds; steps come every 1/60).
  const double lags[] = {0.002, 0.013, 0.006, 0.016, 0.0, 0.011, 0.009, 0.015};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecordedMisuse();
    auto controller = std::make_shared<UIHostingController>(View(DotScreen{c.animate, false}));
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    WindowHostOptions options{std::string("lagging frames ") + c.name, {390, 844}};
    options.redrawCheck = true;
    WindowHost host(window, options);
    host.show();
    // On the virtual clock the check compares every pixel, animations included.
    MainQueue::shared().useVirtualClock();
    host.drawPendingFrame();
    MainQueue::shared().runUntilIdle();
    int drawn = 0;
    for (int frame = 0; frame < 40; ++frame) {
      MainQueue::shared().advance(1.0 / 60);
      MainQueue::shared().advance(lags[frame % std::size(lags)]);
      if (host.drawPendingFrame()) ++drawn;
    }
    EXPECT_GE(drawn, 10) << "the animation's frames were drawn";
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports));
    clearRecordedMisuse();
    host.close();
  }
}

}  // namespace
}  // namespace tz::testing
