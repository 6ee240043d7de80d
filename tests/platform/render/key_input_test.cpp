/*
 * Checks how desktop key presses from Qt become the framework's KeyEvent values, first by calling
 * the translator on built events and then end to end through a shown window. In the second test,
 * presses sent to the host's Qt window edit a text field that is focused from the start. Its text
 * is bound to a shared string, so the test reads the result directly.
 */
#include "render/detail/input_translation.h"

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
#include "uikit/window.h"

namespace tz::testing {
namespace {

TEST(KeyInputTest, DesktopKeysBecomeWindowKeyEvents) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyEvent expected;
  };
  // Each case gives a Qt key, modifiers and the text Qt reports. With Control held, the reported
  // text is not the letter itself, so the expected character comes from the key code, in lower
  // case even with Shift. Keys with a name map to their own code with empty text. An unknown key
  // with text passes its UTF-8 text through. Unmapped keys such as F5 become `other`.
  const std::vector<Case> cases = {
      {Qt::Key_A, Qt::NoModifier, "a", {KeyCode::character, "a", KeyModifiers{}}},
      {Qt::Key_A, Qt::ShiftModifier, "A", {KeyCode::character, "A", KeyModifiers::shift()}},
      {Qt::Key_unknown,
       Qt::NoModifier,
       QString::fromUtf8("\xC3\xA9"),
       {KeyCode::character, "\xC3\xA9", KeyModifiers{}}},
      {Qt::Key_A, Qt::ControlModifier, "\x01", {KeyCode::character, "a", KeyModifiers::control()}},
      {Qt::Key_V,
       Qt::ControlModifier | Qt::ShiftModifier,
       "\x16",
       {KeyCode::character, "v", KeyModifiers::control() | KeyModifiers::shift()}},
      {Qt::Key_Return, Qt::ShiftModifier, "\r", {KeyCode::enter, "", KeyModifiers::shift()}},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", {KeyCode::backspace, "", KeyModifiers{}}},
      {Qt::Key_Delete, Qt::NoModifier, "", {KeyCode::deleteForward, "", KeyModifiers{}}},
      {Qt::Key_Left, Qt::ShiftModifier, "", {KeyCode::left, "", KeyModifiers::shift()}},
      {Qt::Key_Home, Qt::ControlModifier, "", {KeyCode::home, "", KeyModifiers::control()}},
      {Qt::Key_F5, Qt::NoModifier, "", {KeyCode::other, "", KeyModifiers{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.text + " " + std::to_string(c.key));
    // The event is built directly and handed to the translator, so no window or event loop is
    // involved.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(render_support::translateKey(event), c.expected);
  }
}

TEST_F(RenderTest, KeysTypedInTheWindowReachTheFocusedField) {
  // The string is held by a shared pointer that both binding closures copy. Writes from the field
  // land where the test can read them after the view tree has copied the binding.
  auto typed = std::make_shared<std::string>();
  ui::Binding<std::string> text([typed] { return *typed; },
                                [typed](std::string value) { *typed = std::move(value); });
  auto controller = std::make_shared<UIHostingController>(
      ui::TextField("Message", text).focused(ui::Binding<bool>::constant(true)));
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  WindowHost host(window, {"host keys", {390, 844}});
  host.show();
  QWindow* surface = nullptr;
  // The host's Qt window is found by the title given in its options, among visible top-level
  // windows. If several match, the last one wins.
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    if (candidate->title() == "host keys" && candidate->isVisible()) surface = candidate;
  }
  ASSERT_NE(surface, nullptr);
  const auto press = [&](int key, const QString& textOfKey) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, textOfKey);
    // sendEvent delivers the press synchronously, so the bound string is already updated when the
    // next line runs.
    QCoreApplication::sendEvent(surface, &event);
  };
  press(Qt::Key_O, "o");
  press(Qt::Key_K, "k");
  // Backspace removes the "k", so "o", "ok", "o", "oh" is the expected sequence.
  press(Qt::Key_Backspace, "\b");
  press(Qt::Key_H, "h");
  EXPECT_EQ(*typed, "oh");
}

}  // namespace
}  // namespace tz::testing
