/*
 * Shows an alert with a message of over 3000 characters in a real window. At several window sizes
 * it checks that the alert and its button stay inside the window, that the wheel scrolls the
 * message to its end, and that both are drawn. It then checks that Return or Escape closes the
 * alert and runs its action. Helpers find the host window by title, convert view bounds to window
 * coordinates and search the view tree, while runUntil pumps the Qt event loop as the test waits
 * on window state.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/button.h"
#include "uikit/scroll_view.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Returns the first visible top-level window with a matching title, or null.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

Rect frameIn(const UIView& view) { return view.convertRectTo(view.bounds(), view.window().get()); }

template <typename View>
View* findView(UIView& root, const std::function<bool(View&)>& matches) {
  // Searches depth-first in subview order, testing the root first; the first match wins.
  if (auto* view = dynamic_cast<View*>(&root); view && matches(*view)) return view;
  for (const auto& child : root.subviews()) {
    if (auto* found = findView<View>(*child, matches)) return found;
  }
  return nullptr;
}

// A link of about 3 KB, as the "Oops..." alert names one no program opened.
std::string longLink() {
  std::string link = "https://example.org/";
  // Numbered path pieces are appended until the length reaches 3000, so the result is at least
  // 3000 characters.
  for (int i = 0; link.size() < 3000; ++i) link += "section-" + std::to_string(i) + "/";
  return link;
}

class AlertWindowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    controller = std::make_shared<UIViewController>();
    controller->view()->setBackgroundColor(Color::white());
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }

  // Runs the host's event loop until `done` holds, within a real-time bound.
  static bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The timer posts an event every 20 ms, so WaitForMoreEvents returns and done is checked again
    // even when nothing else happens. After 20 seconds the wait gives up and returns false.
    QTimer tick;
    tick.start(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
  }

  // ran is captured by reference and set to "OK" when the action runs, so the caller's string must
  // outlive the alert. The alert is presented without animation.
  std::shared_ptr<UIAlertController> presentOops(std::string& ran) {
    auto alert = std::make_shared<UIAlertController>(
        "Oops...", "No program here could open this link:\n" + longLink(),
        UIAlertControllerStyle::alert);
    alert->addAction(std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                                     [&ran](UIAlertAction&) { ran = "OK"; }));
    controller->present(alert, false);
    return alert;
  }

  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<UIWindow> window;
};

// At every window size from the smallest up, a 3 KB message leaves the
// alert inside the window with its button drawn there; the wheel scrolls the
// message to its end. Return and Escape still close it.
TEST_F(AlertWindowTest, ALongMessageScrollsAndItsButtonStaysInTheWindow) {
  WindowHost host(window, {"long alert", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("long alert");
  ASSERT_NE(surface, nullptr);
  const TemporaryFolder folder;
  const struct {
    const char* name;
    int key;
    const char* text;
  } closings[] = {{"Return", Qt::Key_Return, "\r"}, {"Escape", Qt::Key_Escape, "\x1b"}};
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.name);
    std::string ran;
    auto alert = presentOops(ran);
    // The sizes are the default, a small one, a wide short one and a narrow tall one. Each waits
    // until the window has taken the new size before measuring.
    for (const Size size : {Size{390, 844}, Size{240, 480}, Size{700, 520}, Size{240, 900}}) {
      SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
      surface->resize(static_cast<int>(size.width), static_cast<int>(size.height));
      ASSERT_TRUE(runUntil([&] { return window->bounds().size == size; }));
      auto* button = findView<UIButton>(
          *alert->view(), [](UIButton& b) { return b.accessibilityIdentifier == "alert-action"; });
      ASSERT_NE(button, nullptr);
      // Layout runs before measuring so the frames reflect the new size. inside leaves an 8-point
      // margin on every side.
      window->layoutIfNeeded();
      const Rect inside = window->bounds().insetBy(8, 8);
      EXPECT_TRUE(inside.contains(frameIn(*alert->view()->subviews().front())))
          << "the alert keeps inside the window";
      const Rect buttonFrame = frameIn(*button);
      EXPECT_TRUE(inside.contains(buttonFrame)) << "its button too";
      auto* message = findView<UIScrollView>(*alert->view(), [](UIScrollView&) { return true; });
      ASSERT_NE(message, nullptr) << "the message scrolls";

      // From the top, 100 wheel notches of -120 each are sent synchronously. The offset must then
      // be positive and equal to the maximum, showing that the wheel scrolls down and stops at the
      // end.
      message->setContentOffset({0, 0});
      const Point over = frameIn(*message).center();
      for (int notch = 0; notch < 100; ++notch) {
        QWheelEvent event(QPointF(over.x, over.y), surface->mapToGlobal(QPointF(over.x, over.y)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &event);
      }
      EXPECT_GT(message->contentOffset().y, 0) << "the wheel scrolls the message";
      EXPECT_DOUBLE_EQ(message->contentOffset().y, message->maximumContentOffset().y)
          << "to its end";

      host.drawPendingFrame();
      const auto shot = folder.path() / "alert.png";
      host.saveScreenshot(shot);
      // The image is decoded at the surface's device pixel ratio so point rectangles line up with
      // it. Ink counts in rectangles inset by 2 points show that the text was drawn.
      const Image image = Image::decode(FileManager::readData(shot), surface->devicePixelRatio());
      EXPECT_GT(inkPixels(image, buttonFrame.insetBy(2, 2)), 40) << "its title is drawn";
      EXPECT_GT(inkPixels(image, frameIn(*message).insetBy(2, 2)), 400) << "and the message";
    }
    // The OK action is the alert's only action, so either key must close the alert and run its
    // handler.
    QKeyEvent key(QEvent::KeyPress, closing.key, Qt::NoModifier, closing.text);
    QCoreApplication::sendEvent(surface, &key);
    EXPECT_TRUE(runUntil([&] { return controller->presentedViewController() == nullptr; }))
        << "the key closes it";
    EXPECT_TRUE(runUntil([&] { return ran == "OK"; }));
    // The first size is restored so the next closing key starts from the same window.
    surface->resize(390, 844);
    ASSERT_TRUE(runUntil([&] { return window->bounds().size == Size{390, 844}; }));
  }
  host.close();
}

}  // namespace
}  // namespace tz::testing
