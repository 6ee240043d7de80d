/*
 * Tests that a WindowHost shows a UIWindow in a Qt top-level window and turns left-button mouse
 * input into a single touch routed by hit testing. They also check that an open touch is cancelled
 * on close, that only desktop closes ask the close-request handler, and that main-queue work
 * reaches the screen from the event loop alone. The fixture builds one scene: a white root view
 * holding a red 100×100 TouchRecordingView at (100, 200). Each test finds the host's QWindow by
 * its title and sends synthetic Qt events straight to it. Screen checks sample (150, 250) inside
 * the target, scaled by picture width over the logical width 390.
 */
#include "render/window_host.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include "foundation/file_manager.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Records the touches it gets, in its own coordinates.
class TouchRecordingView : public UIView {
 public:
  using UIView::UIView;
  // One delivered touch: its phase and its location converted into this view's own coordinates by
  // locationIn(this).
  struct Record {
    UITouchPhase phase;
    Point location;
  };
  // Kept in delivery order across all four phases, so tests check both the count and the sequence
  // of phases.
  std::vector<Record> records;

  // All four overrides funnel into note, so began, moved, ended and cancelled records interleave
  // in the one list.
  void touchesBegan(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesMoved(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesEnded(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesCancelled(const UITouchSet& touches, const UIEvent&) override { note(touches); }

 private:
  void note(const UITouchSet& touches) {
    // A set with several touches adds one record per touch, in the set's iteration order.
    for (const auto& touch : touches) records.push_back({touch->phase, touch->locationIn(this)});
  }
};

// Matches the title given in WindowHostOptions among visible top-level windows and returns null
// when none is shown, which callers assert before use. With two visible windows of the same title,
// the first in Qt's list wins.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

void sendMouse(QWindow& window, QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
  // The changing button is Qt::LeftButton for a press or release and none for a move. `buttons` is
  // the state after the event, so a release or a hover move passes Qt::NoButton.
  QMouseEvent event(type, position, window.mapToGlobal(position),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  // sendEvent delivers synchronously, so the view's touch handlers have run before this returns.
  QCoreApplication::sendEvent(&window, &event);
}

class WindowHostTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    auto controller = std::make_shared<UIViewController>();
    controller->view()->setBackgroundColor(Color::white());
    // Frame in root coordinates: a window point (120, 230) lands at (120 − 100, 230 − 200) = (20,
    // 30) inside the target.
    target = std::make_shared<TouchRecordingView>(Rect(100, 200, 100, 100));
    target->setBackgroundColor(Color(1, 0, 0));
    controller->view()->addSubview(target);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<TouchRecordingView> target;
};

TEST_F(WindowHostTest, MouseBecomesOneTouchThroughHitTesting) {
  WindowHost host(window, {"host touches", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host touches");
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->size(), QSize(390, 844));

  // Press, drag and release are traced minus the target origin (100, 200): (120, 230) gives (20,
  // 30) began, (130, 250) gives (30, 50) moved, and (140, 260) gives (40, 60) ended.
  sendMouse(*surface, QEvent::MouseButtonPress, {120, 230}, Qt::LeftButton);
  sendMouse(*surface, QEvent::MouseMove, {130, 250}, Qt::LeftButton);
  sendMouse(*surface, QEvent::MouseButtonRelease, {140, 260}, Qt::NoButton);
  // A move without a pressed button is no touch; a press elsewhere misses.
  sendMouse(*surface, QEvent::MouseMove, {150, 250}, Qt::NoButton);
  // (10, 10) lies outside the target's frame, so hit testing sends this press and release
  // elsewhere and the count stays at three.
  sendMouse(*surface, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  sendMouse(*surface, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);

  ASSERT_EQ(target->records.size(), 3u);
  EXPECT_EQ(target->records[0].phase, UITouchPhase::began);
  EXPECT_EQ(target->records[0].location, (Point{20, 30}));
  EXPECT_EQ(target->records[1].phase, UITouchPhase::moved);
  EXPECT_EQ(target->records[1].location, (Point{30, 50}));
  EXPECT_EQ(target->records[2].phase, UITouchPhase::ended);
  EXPECT_EQ(target->records[2].location, (Point{40, 60}));
}

TEST_F(WindowHostTest, ClosingDuringATouchCancelsIt) {
  auto host = std::make_unique<WindowHost>(window, WindowHostOptions{"host cancel", {390, 844}});
  host->show();
  QWindow* surface = hostWindow("host cancel");
  ASSERT_NE(surface, nullptr);
  // (150, 250) is inside the target, giving a began record; no release follows, so close() must
  // add the cancelled record as the second.
  sendMouse(*surface, QEvent::MouseButtonPress, {150, 250}, Qt::LeftButton);
  host->close();
  ASSERT_EQ(target->records.size(), 2u);
  EXPECT_EQ(target->records[1].phase, UITouchPhase::cancelled);
}

// The desktop's close (its close button sends the window a close event) asks
// the handler, which may keep the window open; close() asks nobody.
TEST_F(WindowHostTest, AUserCloseAsksTheHandlerAndCloseDoesNot) {
  WindowHost host(window, {"host close", {390, 844}});
  int asked = 0;
  bool mayClose = false;
  host.setCloseRequestHandler([&] {
    ++asked;
    return mayClose;
  });
  host.show();
  QWindow* surface = hostWindow("host close");
  ASSERT_NE(surface, nullptr);
  auto userCloses = [&] {
    QCloseEvent event;
    QCoreApplication::sendEvent(surface, &event);
    // Acceptance is the answer the desktop sees: false leaves the window open.
    return event.isAccepted();
  };
  // With mayClose false the handler refuses, so the event is ignored and the window stays visible.
  EXPECT_FALSE(userCloses());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(host.isVisible()) << "kept open";

  host.close();
  EXPECT_EQ(asked, 1) << "not asked";
  EXPECT_FALSE(host.isVisible());

  // Shown again so the accepting path can be checked on the same host.
  host.show();
  mayClose = true;
  EXPECT_TRUE(userCloses());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(host.isVisible());
}

TEST_F(WindowHostTest, EventLoopRunsMainQueueWorkAndShowsTheWindow) {
  WindowHost host(window, {"host queue", {390, 844}});
  host.show();
  int runs = 0;
  MainQueue::shared().async([&] {
    ++runs;
    target->setBackgroundColor(Color(0, 0, 1));
  });
  // The posted work wakes the loop; no waiting is needed.
  for (int turn = 0; turn < 20 && runs == 0; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
  // The change is drawn when the queue's work is done; the window's paint
  // events only show it.
  const TemporaryFolder temporary;
  const auto path = temporary.path() / "window_host_screen.png";
  const auto pixelAt = [](const Image& image, double x, double y) {
    // Scale from logical points to pixels: on a screen with a pixel width of 780, s is 2, so (150,
    // 250) reads pixel (300, 500).
    const double s = image.pixelWidth() / 390.0;
    return image.bitmap()->color(static_cast<int>(x * s), static_cast<int>(y * s));
  };
  // drawPendingFrame reports whether a frame still had to be drawn; true here means the loop ran
  // the work but left its frame for later.
  EXPECT_FALSE(host.drawPendingFrame()) << "the loop left the change undrawn";
  host.saveScreenshot(path);
  const Image shot = Image::decode(FileManager::readData(path));
  // When the variable is set, the screenshot is also copied there for inspection;
  // overwrite_existing lets reruns replace it.
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    std::filesystem::copy_file(path, std::filesystem::path(folder) / "window_host_screen.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Guards the scaling in pixelAt, which assumes at least one pixel per logical point.
  ASSERT_GE(shot.pixelWidth(), 390);
  EXPECT_TRUE(colorNear(pixelAt(shot, 150, 250), Color(0, 0, 1)));
  EXPECT_TRUE(colorNear(pixelAt(shot, 20, 20), Color::white()));
}

// What the window shows on screen (not the host's kept picture).
QImage shownPicture(QWindow& window) {
  // A grab can come back null, for instance before the window is exposed; callers then treat the
  // colour as not shown.
  return window.screen()->grabWindow(window.winId()).toImage();
}

TEST_F(WindowHostTest, WorkDueLaterIsShownWithoutInput) {
  WindowHost host(window, {"host timer", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host timer");
  ASSERT_NE(surface, nullptr);
  // A few turns let the first frame settle before the timed work is queued.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  bool ran = false;
  // Due after 0.01 s, so the work needs a timer in the loop rather than input to run.
  MainQueue::shared().asyncAfter(0.01, [&] {
    ran = true;
    target->setBackgroundColor(Color(0, 0, 1));
  });
  const auto blueShown = [&] {
    const QImage shown = shownPicture(*surface);
    if (shown.isNull()) return false;
    const double s = shown.width() / 390.0;
    const QColor pixel = shown.pixelColor(static_cast<int>(150 * s), static_cast<int>(250 * s));
    // Blue above 200 and red below 50 tells the new blue apart from the red the target started
    // with.
    return pixel.blue() > 200 && pixel.red() < 50;
  };
  // Only the event loop runs: no mouse, key or resize event arrives. The
  // guard only ends a loop that would otherwise wait for good.
  bool givenUp = false;
  // A single-shot 5 s timer only ends a wait that would otherwise never wake.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { givenUp = true; });
  guard.start(5000);
  // WaitForMoreEvents blocks until something arrives; the loop ends once the work ran and blue is
  // on screen, or the guard fires.
  while (!givenUp && !(ran && blueShown())) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  EXPECT_TRUE(ran);
  EXPECT_TRUE(blueShown()) << "the change never reached the screen";
}

// Whether the window shows `color` around (150, 250), where the target lies.
bool shows(QWindow& window, const QColor& color) {
  const QImage shown = shownPicture(window);
  if (shown.isNull()) return false;
  const double s = shown.width() / 390.0;
  const QColor pixel = shown.pixelColor(static_cast<int>(150 * s), static_cast<int>(250 * s));
  // Each channel must be within 20 of `color` on the 0–255 scale.
  return std::abs(pixel.red() - color.red()) < 20 && std::abs(pixel.green() - color.green()) < 20 &&
         std::abs(pixel.blue() - color.blue()) < 20;
}

// A loop kept busy by posted events may hold back Qt's own update timer for
// a long time: a drawn frame must reach the window without it.
TEST_F(WindowHostTest, AFrameReachesTheWindowWithoutQtsUpdateTimer) {
  WindowHost host(window, {"host busy", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host busy");
  ASSERT_NE(surface, nullptr);
  // Waits up to 20 turns for the red target to appear, so later checks start from a known picture.
  for (int turn = 0; turn < 20 && !shows(*surface, Qt::red); ++turn) {
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(shows(*surface, Qt::red));
  struct Step {
    const char* what;
    std::function<void()> deliver;
  };
  // Two ways of driving the loop. sendPostedEvents only flushes posted events. The click at (20,
  // 20) falls outside the target, so it is input that leaves the target's records alone.
  const Step steps[] = {{"posted work", [] { QCoreApplication::sendPostedEvents(); }},
                        {"a click", [&] {
                           sendMouse(*surface, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
                           sendMouse(*surface, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
                         }}};
  const QColor colors[] = {Qt::blue, Qt::green};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const QColor color = colors[i];
    // color is captured by value because the work runs after this iteration's variable is gone;
    // this is captured to reach target.
    MainQueue::shared().async([this, color] {
      target->setBackgroundColor(Color(color.redF(), color.greenF(), color.blueF()));
    });
    steps[i].deliver();
    // Checked right after delivery with no further loop turns, so the frame must reach the window
    // during delivery itself.
    EXPECT_TRUE(shows(*surface, color)) << "after " << steps[i].what;
  }
}

}  // namespace
}  // namespace tz::testing
