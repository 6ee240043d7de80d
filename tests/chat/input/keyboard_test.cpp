#include <gtest/gtest.h>

#include "chat_input_fixture.h"
#include "swiftui/hosting_controller.h"
#include "uikit/touch_driver.h"

namespace tz {
namespace {

using testing::require;

// The bar in a hosting controller of the window, typed into with the
// window's key events as the desktop keyboard sends them.
class InputKeyboardTest : public testing::ChatInputTest {
 protected:
  void open(bool generating = false) {
    controller = std::make_shared<UIHostingController>(bar(generating));
    window->setRootViewController(controller);
    window->layoutIfNeeded();
    MainQueue::shared().runUntilIdle();
    const ui::Node& editor = require(ui::findType(controller->graph(), "TextEditor"), "editor");
    TouchDriver(window).tap(editor.frame.center());
    MainQueue::shared().runUntilIdle();
  }
  void send(const KeyEvent& event) {
    window->sendKeyEvent(event);
    MainQueue::shared().runUntilIdle();
  }
  void type(const std::string& text) { send({KeyCode::character, text}); }
  std::string text() {
    return ui::contentOf<ui::TextInputContent>(
               require(ui::findType(controller->graph(), "TextEditor"), "editor"))
        .text;
  }

  std::shared_ptr<UIHostingController> controller;
};

TEST_F(InputKeyboardTest, EnterSendsAndShiftEnterBreaksTheLine) {
  open();
  type("first line");
  send({KeyCode::enter, "", KeyModifiers::shift()});
  type("second");
  EXPECT_EQ(text(), "first line\nsecond");
  EXPECT_TRUE(actions.empty());

  send({KeyCode::enter, ""});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], MessageInputAction::send("first line\nsecond", std::nullopt));
  EXPECT_EQ(text(), "");
}

TEST_F(InputKeyboardTest, EnterDoesNothingWhileSendIsNotOffered) {
  struct Case {
    std::string name;
    bool generating;
    std::string typed;
  };
  const Case cases[] = {
      {"blank text", false, "   "},
      {"generating", true, "wait for it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actions.clear();
    open(c.generating);
    type(c.typed);
    send({KeyCode::enter, ""});
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(text(), c.typed) << "no line break either";
  }
}

}  // namespace
}  // namespace tz
