#include "render/window_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <cstdlib>
#include <filesystem>

#include "foundation/file_manager.h"
#include "render_fixture.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Records the touches it gets, in its own coordinates.
class TouchRecordingView : public UIView {
 public:
  using UIView::UIView;
  struct Record {
    UITouchPhase phase;
    Point location;
  };
  std::vector<Record> records;

  void touchesBegan(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesMoved(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesEnded(const UITouchSet& touches, const UIEvent&) override { note(touches); }
  void touchesCancelled(const UITouchSet& touches, const UIEvent&) override { note(touches); }

 private:
  void note(const UITouchSet& touches) {
    for (const auto& touch : touches) records.push_back({touch->phase, touch->locationIn(this)});
  }
};

QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

void sendMouse(QWindow& window, QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
  QMouseEvent event(type, position, window.mapToGlobal(position),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

class WindowHostTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    auto controller = std::make_shared<UIViewController>();
    controller->view()->setBackgroundColor(Color::white());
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

  sendMouse(*surface, QEvent::MouseButtonPress, {120, 230}, Qt::LeftButton);
  sendMouse(*surface, QEvent::MouseMove, {130, 250}, Qt::LeftButton);
  sendMouse(*surface, QEvent::MouseButtonRelease, {140, 260}, Qt::NoButton);
  // A move without a pressed button is no touch; a press elsewhere misses.
  sendMouse(*surface, QEvent::MouseMove, {150, 250}, Qt::NoButton);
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
  sendMouse(*surface, QEvent::MouseButtonPress, {150, 250}, Qt::LeftButton);
  host->close();
  ASSERT_EQ(target->records.size(), 2u);
  EXPECT_EQ(target->records[1].phase, UITouchPhase::cancelled);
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
  const auto path = std::filesystem::temp_directory_path() / "tezmo_window_host_test.png";
  const auto pixelAt = [](const Image& image, double x, double y) {
    const double s = image.pixelWidth() / 390.0;
    return image.bitmap()->color(static_cast<int>(x * s), static_cast<int>(y * s));
  };
  EXPECT_FALSE(host.drawPendingFrame()) << "the loop left the change undrawn";
  host.saveScreenshot(path);
  const Image shot = Image::decode(FileManager::readData(path));
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    std::filesystem::copy_file(path, std::filesystem::path(folder) / "window_host_screen.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::remove(path);
  ASSERT_GE(shot.pixelWidth(), 390);
  EXPECT_TRUE(colorNear(pixelAt(shot, 150, 250), Color(0, 0, 1)));
  EXPECT_TRUE(colorNear(pixelAt(shot, 20, 20), Color::white()));
}

}  // namespace
}  // namespace tz::testing
