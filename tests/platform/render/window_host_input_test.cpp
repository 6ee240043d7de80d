/*
 * Drives a WindowHost, which shows a UIWindow in a Qt window, by sending Qt events to that window,
 * then checks what the app side receives. Key presses and input-method text must reach the first
 * responder as KeyEvents. Wheel events must arrive as deltas in points. Escape and Return must act
 * on a presented alert. A resize must lay the window out again, and a frame must redraw only what
 * changed while still matching a full drawing. WindowHostInputTest builds a controller view with a
 * red recording field and eight counting tiles in a key window; hostWindow finds the shown Qt
 * window by the title given to the host.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "render/view_snapshot.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/animation.h"
#include "uikit/layer.h"
#include "uikit/layer_animation.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Takes the keyboard and records the keys and wheel events it gets.
class InputRecordingView : public UIView {
 public:
  using UIView::UIView;
  // Each key delivered to the view, in the order it came.
  std::vector<KeyEvent> keys;
  std::vector<ScrollWheelEvent> wheels;
  // Whether Escape is kept here rather than passed on; every other key is always kept.
  bool takesEscape = false;

  bool canBecomeFirstResponder() const override { return true; }
  bool keyPressed(const KeyEvent& event) override {
    keys.push_back(event);
    // Returning false for Escape, unless takesEscape is set, lets a presented alert act on the
    // key.
    return event.key != KeyCode::escape || takesEscape;
  }
  bool scrollWheel(const ScrollWheelEvent& event) override {
    wheels.push_back(event);
    return true;
  }
};

// Counts its draws.
class CountingView : public UIView {
 public:
  using UIView::UIView;
  int draws = 0;
  // Only counts; the tests compare counts before and after a change to see which views a frame
  // drew.
  void draw(Canvas&, const Rect&) override { ++draws; }
};

// Matches on the title given to the WindowHost and on visibility; returns nullptr before show().
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

// What the host's window shows, as an image.
Image shownPicture(WindowHost& host) {
  // A folder for each call, so screenshots never collide.
  const TemporaryFolder folder;
  const auto path = folder.path() / "frame.png";
  host.saveScreenshot(path);
  return Image::decode(FileManager::readData(path));
}

// Pixels of `shown` unlike a full drawing of `window` at the same scale.
int pixelsUnlikeAFullDrawing(const Image& shown, UIWindow& window) {
  // The host window is 390 points wide, so pixel width / 390 gives the scale; for example, 1170
  // pixels gives scale 3.
  const Image full = renderViewToImage(window, shown.pixelWidth() / 390.0);
  if (shown.pixelWidth() != full.pixelWidth() || shown.pixelHeight() != full.pixelHeight()) {
    // -1 marks a size mismatch, which no test expecting 0 can pass.
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < full.pixelHeight(); ++y) {
    for (int x = 0; x < full.pixelWidth(); ++x) {
      // A tolerance of 0.01 per channel allows for rounding between the screen path and
      // renderViewToImage.
      if (!colorNear(shown.bitmap()->color(x, y), full.bitmap()->color(x, y), 0.01)) ++differing;
    }
  }
  return differing;
}

// The alerts the app shows, by how their buttons differ.
enum class AlertShape {
  cancelStyleCancel,  // Cancel in the cancel style, OK preferred
  confirmation,       // Cancel and OK both in the default style, OK preferred
  nonePreferred,      // Cancel in the cancel style, OK not preferred
  oneButton,          // "Oops...": one OK, not preferred
};

// An alert of `shape`; each action's handler puts its title in `ran`.
std::shared_ptr<UIAlertController> makeAlert(AlertShape shape, std::string& ran) {
  auto alert = std::make_shared<UIAlertController>("Start over?", std::nullopt,
                                                   UIAlertControllerStyle::alert);
  // Handlers write into `ran` by reference, so the caller's string must outlive the alert's
  // actions; `title` is a string literal and stays valid.
  auto action = [&ran](const char* title, UIAlertActionStyle style) {
    return std::make_shared<UIAlertAction>(title, style,
                                           [&ran, title](UIAlertAction&) { ran = title; });
  };
  auto ok = action("OK", UIAlertActionStyle::defaultStyle);
  // OK always comes last; only the Cancel before it varies in style or is left out.
  switch (shape) {
    case AlertShape::cancelStyleCancel:
    case AlertShape::nonePreferred:
      alert->addAction(action("Cancel", UIAlertActionStyle::cancel));
      break;
    case AlertShape::confirmation:
      alert->addAction(action("Cancel", UIAlertActionStyle::defaultStyle));
      break;
    case AlertShape::oneButton:
      break;
  }
  alert->addAction(ok);
  // Only these two shapes get a preferred action; nonePreferred and oneButton leave it unset.
  if (shape == AlertShape::cancelStyleCancel || shape == AlertShape::confirmation) {
    alert->setPreferredAction(ok);
  }
  return alert;
}

class WindowHostInputTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    controller = std::make_shared<UIViewController>();
    controller->view()->setBackgroundColor(Color::white());
    field = std::make_shared<InputRecordingView>(Rect(100, 200, 100, 100));
    field->setBackgroundColor(Color(1, 0, 0));
    controller->view()->addSubview(field);
    // Tiles sit at x = 10 + 45i on y 500..540; the last spans 325..365, inside the 390-point
    // width. Each has its own shade so changes are visible.
    for (int i = 0; i < 8; ++i) {
      auto tile = std::make_shared<CountingView>(Rect(10 + i * 45.0, 500, 40, 40));
      tile->setBackgroundColor(Color(0, 0.1 * i, 0.5));
      controller->view()->addSubview(tile);
      tiles.push_back(tile);
    }
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<UIViewController> controller;
  std::shared_ptr<InputRecordingView> field;
  std::vector<std::shared_ptr<CountingView>> tiles;
  std::shared_ptr<UIWindow> window;
};

TEST_F(WindowHostInputTest, KeysAndInputMethodTextReachTheFirstResponder) {
  WindowHost host(window, {"host keys", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host keys");
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(field->becomeFirstResponder());
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyEvent expected;
  };
  // Control+C arrives with a control character as its text, yet yields "c" with the control flag.
  // Return and Enter both yield enter with empty text. A key Qt cannot name still yields its text
  // as a character.
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", {KeyCode::character, "a", KeyModifiers{}}},
      {Qt::Key_A, Qt::ShiftModifier, "A", {KeyCode::character, "A", KeyModifiers::shift()}},
      {Qt::Key_Space, Qt::NoModifier, " ", {KeyCode::character, " ", KeyModifiers{}}},
      {Qt::Key_Return, Qt::NoModifier, "\r", {KeyCode::enter, "", KeyModifiers{}}},
      {Qt::Key_Enter, Qt::ShiftModifier, "\r", {KeyCode::enter, "", KeyModifiers::shift()}},
      {Qt::Key_C, Qt::ControlModifier, "\x03", {KeyCode::character, "c", KeyModifiers::control()}},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", {KeyCode::backspace, "", KeyModifiers{}}},
      {Qt::Key_Delete, Qt::NoModifier, "", {KeyCode::deleteForward, "", KeyModifiers{}}},
      {Qt::Key_Left, Qt::AltModifier, "", {KeyCode::left, "", KeyModifiers::alt()}},
      {Qt::Key_PageDown, Qt::NoModifier, "", {KeyCode::pageDown, "", KeyModifiers{}}},
      {Qt::Key_Tab, Qt::NoModifier, "\t", {KeyCode::tab, "", KeyModifiers{}}},
      {Qt::Key_F5, Qt::NoModifier, "", {KeyCode::other, "", KeyModifiers{}}},
      {Qt::Key_unknown, Qt::NoModifier, "\u00e9", {KeyCode::character, "\u00e9", KeyModifiers{}}},
  };
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    QCoreApplication::sendEvent(surface, &event);
  }
  // An input-method commit arrives with no key press and becomes one further character event
  // carrying the whole committed string, hence the + 1 below.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\u65e5\u672c"));
  QCoreApplication::sendEvent(surface, &commit);

  ASSERT_EQ(field->keys.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(field->keys[i], cases[i].expected)
        << "case " << i << ": got text '" << field->keys[i].text << "'";
  }
  EXPECT_EQ(field->keys.back(), (KeyEvent{KeyCode::character, "\u65e5\u672c", KeyModifiers{}}));
}

TEST_F(WindowHostInputTest, WheelAndTouchpadScrollInPoints) {
  WindowHost host(window, {"host wheel", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host wheel");
  ASSERT_NE(surface, nullptr);
  struct Case {
    QPoint pixels;
    QPoint angle;
    double dx, dy;
    bool precise;
  };
  // A wheel notch is 120 angle units and gives 48 points, with the sign reversed: -120 gives dy 48
  // and -60 gives 24. When pixel deltas are present they are used reversed and the angle is
  // ignored, as in {3, 12} giving (-3, -12), and the event is marked precise.
  const Case cases[] = {
      {{0, 0}, {0, -120}, 0, 48, false},  // one notch towards the user: content up
      {{0, 0}, {0, 240}, 0, -96, false},  // two notches away
      {{0, 0}, {-60, 0}, 24, 0, false},   // half a notch sideways
      {{0, -7}, {0, -120}, 0, 7, true},   // a touchpad gives pixels
      {{3, 12}, {24, 96}, -3, -12, true},
  };
  for (const Case& c : cases) {
    // (150, 250) lies inside the field's frame (100..200, 200..300).
    QWheelEvent event(QPointF(150, 250), surface->mapToGlobal(QPointF(150, 250)), c.pixels, c.angle,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &event);
  }
  // A wheel event that moves nothing is dropped.
  QWheelEvent still(QPointF(150, 250), surface->mapToGlobal(QPointF(150, 250)), QPoint(), QPoint(),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(surface, &still);

  // The still event is not counted, so only the listed cases arrive.
  ASSERT_EQ(field->wheels.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ScrollWheelEvent& got = field->wheels[i];
    EXPECT_DOUBLE_EQ(got.dx, cases[i].dx) << "case " << i;
    EXPECT_DOUBLE_EQ(got.dy, cases[i].dy) << "case " << i;
    EXPECT_EQ(got.precise, cases[i].precise) << "case " << i;
    EXPECT_EQ(got.location, (Point{150, 250})) << "case " << i;
  }
}

TEST_F(WindowHostInputTest, EscapeCancelsAPresentedAlertUnlessAViewInItTakesIt) {
  struct Case {
    const char* name;
    AlertShape shape;
    bool fieldInAlert;  // else the field lies under the alert, covered
    bool fieldTakesEscape;
    std::size_t keysToField;
    const char* runs;  // the action tapped; "" for none
  };
  const Case cases[] = {
      {"a field in the alert takes it", AlertShape::cancelStyleCancel, true, true, 1, ""},
      {"a field in the alert lets it pass", AlertShape::cancelStyleCancel, true, false, 1,
       "Cancel"},
      {"a covered field gets no key", AlertShape::cancelStyleCancel, false, true, 0, "Cancel"},
      {"a confirmation's default-style Cancel", AlertShape::confirmation, false, true, 0, "Cancel"},
      {"a one-button alert's only action", AlertShape::oneButton, false, true, 0, "OK"},
      {"a field in a one-button alert takes it", AlertShape::oneButton, true, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh controller, field and window for each case, since an earlier case may have moved the
    // field into its alert's view.
    SetUp();
    field->takesEscape = c.fieldTakesEscape;
    WindowHost host(window, {"host escape", {390, 844}});
    host.show();
    QWindow* surface = hostWindow("host escape");
    ASSERT_NE(surface, nullptr);
    std::string ran;
    auto alert = makeAlert(c.shape, ran);
    controller->present(alert, false);
    ASSERT_EQ(controller->presentedViewController(), alert);
    // In the alert's view the field is no longer covered, so it receives the key first.
    if (c.fieldInAlert) alert->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QCoreApplication::sendEvent(surface, &escape);
    EXPECT_EQ(field->keys.size(), c.keysToField);
    if (!field->keys.empty()) {
      EXPECT_EQ(field->keys[0].key, KeyCode::escape);
    }
    // An empty `runs` means no action is expected, so the alert must not start dismissing.
    const bool cancels = *c.runs != '\0';
    EXPECT_EQ(alert->isBeingDismissed(), cancels);
    // Waiting for a dismissal that never began would block the loop.
    if (cancels && alert->isBeingDismissed()) {
      // The host's loop plays the dismissal to its end, then runs the action.
      for (int turn = 0; turn < 500 && (controller->presentedViewController() || ran.empty());
           ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      EXPECT_EQ(controller->presentedViewController(), nullptr);
    } else {
      // Closes the alert the key left open without animation, before the host is closed.
      controller->dismiss(false);
    }
    EXPECT_EQ(ran, c.runs);
    host.close();
  }
}

TEST_F(WindowHostInputTest, ReturnRunsThePreferredActionOfAPresentedAlertUnlessAViewInItTakesIt) {
  struct Case {
    const char* name;
    AlertShape shape;
    bool fieldInAlert;  // else the field lies under the alert, covered
    std::size_t keysToField;
    const char* runs;  // the action tapped; "" for none
  };
  // Return runs the preferred action. A one-button alert's only action runs even though it is not
  // preferred, and an alert with no preferred action stays open.
  const Case cases[] = {
      {"a field in the alert takes it", AlertShape::cancelStyleCancel, true, 1, ""},
      {"a covered field gets no key", AlertShape::cancelStyleCancel, false, 0, "OK"},
      {"a confirmation's preferred action", AlertShape::confirmation, false, 0, "OK"},
      {"an alert with no preferred action stays", AlertShape::nonePreferred, false, 0, ""},
      {"a one-button alert's only action", AlertShape::oneButton, false, 0, "OK"},
      {"a field in a one-button alert takes it", AlertShape::oneButton, true, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    WindowHost host(window, {"host return", {390, 844}});
    host.show();
    QWindow* surface = hostWindow("host return");
    ASSERT_NE(surface, nullptr);
    std::string ran;
    auto alert = makeAlert(c.shape, ran);
    controller->present(alert, false);
    ASSERT_EQ(controller->presentedViewController(), alert);
    if (c.fieldInAlert) alert->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(surface, &enter);
    EXPECT_EQ(field->keys.size(), c.keysToField);
    const bool confirms = *c.runs != '\0';
    EXPECT_EQ(alert->isBeingDismissed(), confirms);
    // The same wait as for Escape: the dismissal plays out in the host's loop before the action
    // runs.
    if (confirms && alert->isBeingDismissed()) {
      // The host's loop plays the dismissal to its end, then runs the action.
      for (int turn = 0; turn < 500 && (controller->presentedViewController() || ran.empty());
           ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      EXPECT_EQ(controller->presentedViewController(), nullptr);
    } else {
      controller->dismiss(false);
    }
    EXPECT_EQ(ran, c.runs);
    host.close();
  }
}

TEST_F(WindowHostInputTest, ResizingTheWindowLaysTheInterfaceOutAgain) {
  WindowHost host(window, {"host resize", {390, 844}});
  host.show();
  QWindow* surface = hostWindow("host resize");
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(window->bounds().size, (Size{390, 844}));
  surface->resize(500, 640);
  // The resize reaches the window through Qt events, so they are processed for up to 20 turns
  // until the bounds match.
  for (int turn = 0; turn < 20 && window->bounds().size != Size{500, 640}; ++turn) {
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(surface->size(), QSize(500, 640));
  EXPECT_EQ(window->bounds().size, (Size{500, 640}));
  EXPECT_EQ(controller->view()->frame(), (Rect{0, 0, 500, 640}));
  // The next frame covers the whole new size.
  host.drawPendingFrame();
  EXPECT_EQ(host.lastFrame().area.size, (Size{500, 640}));
}

TEST_F(WindowHostInputTest, AFrameRedrawsOnlyWhatChangedAndMatchesAFullDrawing) {
  ASSERT_EQ(animation::runningCount(), 0u) << "animations force whole frames";
  // Counts each view's drawing: without the redraw check's second drawing.
  WindowHostOptions options{"host frames", {390, 844}};
  // With the check off, each changed view is drawn once per frame, so a tile's count rises by
  // exactly one when it is redrawn.
  options.redrawCheck = false;
  WindowHost host(window, options);
  host.show();
  host.drawPendingFrame();
  // After the first full frame nothing is dirty, so drawPendingFrame reports no frame.
  EXPECT_FALSE(host.drawPendingFrame()) << "nothing changed, no frame";
  for (const auto& tile : tiles) EXPECT_EQ(tile->draws, 1);

  tiles[3]->setNeedsDisplay();
  // A new background colour marks the tile for redrawing just as setNeedsDisplay does.
  tiles[5]->setBackgroundColor(Color(1, 0.5, 0));
  ASSERT_TRUE(host.drawPendingFrame());
  // Tiles 3 and 5 (and the root view behind them) are redrawn, no others.
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i]->draws, i == 3 || i == 5 ? 2 : 1) << "tile " << i;
  }
  const Rect area = host.lastFrame().area;
  // The area must stay within tiles 3 and 5: x from 145 to 275 and y from 500 to 540, with a point
  // of slack on each side.
  EXPECT_GE(area.minX(), 10 + 3 * 45.0 - 1);
  EXPECT_LE(area.maxX(), 10 + 5 * 45.0 + 40 + 1);
  EXPECT_GE(area.minY(), 499);
  EXPECT_LE(area.maxY(), 541);
  EXPECT_LE(host.lastFrame().viewsDrawn, 6);

  // What the window shows after the partial frame is what a full drawing gives.
  const Image shown = shownPicture(host);
  EXPECT_EQ(pixelsUnlikeAFullDrawing(shown, *window), 0);
  // Tile 5's middle shows its new orange.
  EXPECT_TRUE(colorNear(colorAt(shown, 10 + 5 * 45.0 + 20, 520), Color(1, 0.5, 0)));
}

// While a view animates, a frame redraws where it was and where it is, not
// the whole window; after the end the picture is what a full drawing gives.
TEST_F(WindowHostInputTest, AnAnimationRedrawsOnlyTheAnimatedView) {
  struct Case {
    const char* name;
    std::function<void(UIView&)> start;
    // Frame reach is the union of the start and end frames. A 1.5 scale about the centre grows the
    // 40-point tile to 60, so it reaches 10 points further on each side.
    Rect reach;  // all the tile may cover on its way
  };
  const Rect tile{10 + 2 * 45.0, 500, 40, 40};
  const std::vector<Case> cases = {
      {"frame",
       [](UIView& view) { UIView::animate(0.2, [&] {
                            view.setFrame({100, 600, 40, 40});
                          }); },
       tile.unionWith({100, 600, 40, 40})},
      {"alpha", [](UIView& view) { UIView::animate(0.2, [&] { view.setAlpha(0.3); }); }, tile},
      {"transform",
       [](UIView& view) {
         UIView::animate(0.2, [&] { view.setTransform(AffineTransform::scale(1.5, 1.5)); });
       },
       tile.insetBy(-10, -10)},
      {"layer transform",
       [](UIView& view) {
         CABasicAnimation grow;
         grow.keyPath = "transform";
         grow.toValue = CATransform3D::scale(1.5, 1.5, 1);
         grow.duration = 0.2;
         // Fill mode both and no removal on completion keep the end value after the animation
         // ends, so the layer still counts as animating until removeAllAnimations.
         grow.fillMode = CAMediaTimingFillMode::both;
         grow.isRemovedOnCompletion = false;
         view.layer().addAnimation(grow, "grow");
       },
       tile.insetBy(-10, -10)},
  };
  WindowHost host(window, {"host animation", {390, 844}});
  host.show();
  // Frames come every 1/60 s of the virtual clock, however slow the machine.
  MainQueue::shared().useVirtualClock();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();
  for (const Case& c : cases) {
    auto view = tiles[2];
    // Resets the tile without animating, so the reset itself draws no animated frames.
    UIView::performWithoutAnimation([&] {
      view->setFrame(tile);
      view->setAlpha(1);
      view->setTransform(AffineTransform());
    });
    // Clears any layer animation an earlier case left held on the tile.
    view->layer().removeAllAnimations();
    host.drawPendingFrame();
    c.start(*view);
    int frames = 0;
    // At most 120 steps of 1/60 s, 2 s in all; a 0.2 s animation takes about 12 frames, hence at
    // least 10.
    for (int step = 0; step < 120 && (animation::runningCount() > 0 || view->layer().isAnimating());
         ++step) {
      MainQueue::shared().advance(1.0 / 60);
      if (host.drawPendingFrame()) {
        ++frames;
        const Rect area = host.lastFrame().area;
        // Two points of slack allow for antialiased edges drawn beyond the reach.
        EXPECT_TRUE(c.reach.insetBy(-2, -2).contains(area))
            << c.name << " drew " << area.minX() << "," << area.minY() << " " << area.width() << "x"
            << area.height();
      }
    }
    // Draws the frame after the end, so the screenshot shows the final state.
    host.drawPendingFrame();
    EXPECT_GE(frames, 10) << c.name;
    EXPECT_EQ(pixelsUnlikeAFullDrawing(shownPicture(host), *window), 0) << c.name;
  }
}

}  // namespace
}  // namespace tz::testing
