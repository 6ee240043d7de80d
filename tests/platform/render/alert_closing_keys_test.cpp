// Keys typed while an alert closes, in a real window on the virtual clock:
// none is lost, they arrive in order where the focus is once the alert has
// closed and its action has run, and the focused field shows its caret at
// once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "dispatch/main_queue.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "uikit/alert_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

using namespace tz::ui;

// Two fields, the first focused; `focusSecond` moves the focus by code.
struct TwoFields {
  std::shared_ptr<std::function<void()>> focusSecond;

  View body(Context& context) const {
    auto first = context.state(std::string());
    auto second = context.state(std::string());
    auto firstFocused = context.state(true);
    auto secondFocused = context.state(false);
    *focusSecond = [firstFocused, secondFocused] {
      firstFocused.set(false);
      secondFocused.set(true);
    };
    return VStack({TextField("First", first.binding())
                       .focused(firstFocused.binding())
                       .accessibilityIdentifier("first"),
                   TextField("Second", second.binding())
                       .focused(secondFocused.binding())
                       .accessibilityIdentifier("second"),
                   Spacer()})
        .padding(20)
        .background(View(Color::white()));
  }
};

QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

void press(QWindow& surface, int key, const QString& text) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&surface, &event);
}

class AlertClosingKeysTest : public RenderTest {};

// An alert over two fields; the action it runs after closing may move the focus.
std::shared_ptr<UIAlertController> startNewChatAlert(bool okMovesFocus,
                                                     std::shared_ptr<std::function<void()>> move) {
  auto alert = std::make_shared<UIAlertController>("Start New Chat?", std::nullopt,
                                                   UIAlertControllerStyle::alert);
  alert->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel));
  auto ok = std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                            [okMovesFocus, move](UIAlertAction&) {
                                              if (okMovesFocus) (*move)();
                                            });
  alert->addAction(ok);
  alert->setPreferredAction(ok);
  return alert;
}

TEST_F(AlertClosingKeysTest, KeysTypedAsAnAlertClosesReachTheFieldFocusedAfterIt) {
  struct Case {
    const char* name;
    int closingKey;
    QString closingText;
    std::string letters;    // typed 20 ms apart as the alert closes
    bool actionMovesFocus;  // the action run after the closing focuses the second field
    const char* focusedAfter;
  };
  const Case cases[] = {
      {"Escape, then letters", Qt::Key_Escape, "\x1b", "abcdefghij", false, "first"},
      {"Return, then letters", Qt::Key_Return, "\r", "abcdefghij", false, "first"},
      {"Return, then letters, the action moving the focus", Qt::Key_Return, "\r", "abcdefghij",
       true, "second"},
      {"Escape alone", Qt::Key_Escape, "\x1b", "", false, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto focusSecond = std::make_shared<std::function<void()>>();
    auto controller = std::make_shared<UIHostingController>(View(TwoFields{focusSecond}));
    auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    const QString title = QString("alert closing keys ") + c.name;
    // The picture kept must match a whole drawing at every frame: a caret
    // shown or hidden without its area drawn would be reported.
    WindowHostOptions options{title.toStdString(), {390, 844}};
    options.redrawCheck = true;
    WindowHost host(window, options);
    host.show();
    QWindow* surface = hostWindow(title);
    ASSERT_NE(surface, nullptr);
    MainQueue::shared().useVirtualClock();
    MainQueue::shared().runUntilIdle();
    host.drawPendingFrame();
    // A key starts the caret's blinking anew: shown for half a second from
    // here, then hidden for half a second, as the alert closes.
    press(*surface, Qt::Key_X, "x");
    press(*surface, Qt::Key_Backspace, "\b");

    auto alert = startNewChatAlert(c.actionMovesFocus, focusSecond);
    controller->present(alert, true);
    MainQueue::shared().advance(0.3);
    host.drawPendingFrame();
    ASSERT_FALSE(alert->isBeingPresented());

    press(*surface, c.closingKey, c.closingText);
    ASSERT_TRUE(alert->isBeingDismissed());
    for (char letter : c.letters) {
      press(*surface, Qt::Key_A + (letter - 'a'), QString(QChar(letter)));
      MainQueue::shared().advance(0.02);
    }
    ASSERT_TRUE(alert->isBeingDismissed()) << "the letters came after the closing";
    // Just past the closing, where the caret blinking on from the key before
    // the alert would be hidden.
    MainQueue::shared().advance(0.35 - 0.02 * c.letters.size());
    host.drawPendingFrame();
    ASSERT_EQ(controller->presentedViewController(), nullptr);

    const ViewGraph& graph = controller->graph();
    const Node* field = findIdentifier(graph, c.focusedAfter);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(textOf(*field), c.letters);
    const std::string other = c.focusedAfter == std::string("first") ? "second" : "first";
    EXPECT_EQ(textOf(*findIdentifier(graph, other)), "");
    const auto& content = contentOf<TextInputContent>(*field);
    EXPECT_TRUE(content.isFocused);
    EXPECT_EQ(content.shownCaret(), c.letters.size()) << "no caret shown";
    host.close();
    UIApplication::shared().reset();
  }
}

}  // namespace
}  // namespace tz::testing
