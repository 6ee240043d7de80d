/*
 * Tests the notice window and the display check. The first test shows a notice for each closing
 * key. It finds the notice's visible top-level widget by title and checks that the message sits in
 * a plain-text label, that there is exactly one button and that the window is narrow. It then
 * sends the key and expects the window to be hidden. The second test sets DISPLAY, WAYLAND_DISPLAY
 * and QT_QPA_PLATFORM case by case, checks desktopDisplayPresent against each case, and restores
 * the three variables afterwards.
 */
#include "render/notice_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <optional>
#include <string>

namespace tz::testing {
namespace {

// Requires visibility as well as the title, so a notice that still exists but was closed is not
// matched; the closing check below relies on getting null then.
QWidget* shownWindow(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == title && widget->isVisible()) return widget;
  }
  return nullptr;
}

// The labels' texts and the buttons' titles of a window.
QStringList texts(const QWidget& window) {
  QStringList found;
  // Labels with empty text are skipped, but every button's text is kept, even an empty one.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) found << label->text();
  }
  for (const QPushButton* button : window.findChildren<QPushButton*>()) found << button->text();
  return found;
}

TEST(NoticeWindowTest, ShowsItsMessageAsPlainTextAndClosesOnReturnOrEscape) {
  const std::string message =
      "Couldn\u2019t lock the data folder \u201c/data/<b>x</b>\u201d: Read-only file system.";
  // Each key gets a fresh notice built inside the loop, so closing one does not affect the next;
  // SCOPED_TRACE names the failing key.
  const struct {
    const char* name;
    Qt::Key key;
  } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
  for (const auto& c : keys) {
    SCOPED_TRACE(c.name);
    NoticeWindow notice("Notice test", message);
    notice.show();
    // Lets the show take effect before the top-level widgets are searched.
    QApplication::processEvents();
    QWidget* window = shownWindow("Notice test");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(notice.isVisible());
    const QStringList shown = texts(*window);
    EXPECT_TRUE(shown.contains(QString::fromStdString(message))) << shown.join(" | ").toStdString();
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
      if (label->text() == QString::fromStdString(message)) {
        // The message holds a tag inside the path, and a label reading markup would show different
        // text, so plain format is required.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "no markup read from a path";
      }
    }
    EXPECT_EQ(window->findChildren<QPushButton*>().size(), 1);
    EXPECT_LT(window->sizeHint().width(), 600) << "a small window";

    // The key goes to the focused widget, as a user's key press would, or to the window itself
    // when nothing has focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    EXPECT_FALSE(notice.isVisible()) << "closed by the key";
    EXPECT_EQ(shownWindow("Notice test"), nullptr);
  }
}

TEST(NoticeWindowTest, ADisplayIsPresentOnlyWhenNamedAndNotDrawnOffscreen) {
  struct Environment {
    const char* display;
    const char* wayland;
    const char* platform;
    bool present;
  };
  const Environment cases[] = {
      {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true},
      {":0", nullptr, "xcb", true},
      {":0", nullptr, "offscreen", false},
      {":0", "wayland-0", "minimal", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", nullptr, false},
  };
  // Returns nullopt when the variable is unset, so restoring can tell unset apart from
  // set-but-empty.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // A null value unsets the variable; otherwise setenv overwrites any current value.
  const auto put = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  const auto display = saved("DISPLAY");
  const auto wayland = saved("WAYLAND_DISPLAY");
  const auto platform = saved("QT_QPA_PLATFORM");
  for (const Environment& c : cases) {
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    put("QT_QPA_PLATFORM", c.platform);
    // The cases show that a non-empty DISPLAY or WAYLAND_DISPLAY counts as a display unless the
    // platform is offscreen or minimal; values that are set but empty count as absent.
    EXPECT_EQ(desktopDisplayPresent(), c.present)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
        << (c.platform ? c.platform : "-");
  }
  // EXPECT_EQ never returns early, so this restore always runs, and later tests see the process's
  // own environment.
  put("DISPLAY", display ? display->c_str() : nullptr);
  put("WAYLAND_DISPLAY", wayland ? wayland->c_str() : nullptr);
  put("QT_QPA_PLATFORM", platform ? platform->c_str() : nullptr);
}

}  // namespace
}  // namespace tz::testing
