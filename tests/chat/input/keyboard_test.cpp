#include <gtest/gtest.h>

#include "chat_input_fixture.h"
#include "graphics/text_layout.h"
#include "swiftui/hosting_controller.h"
#include "uikit/pasteboard.h"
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

// 100 KB pasted (words in lines, or one unbroken run): the paste lays out
// the lines the field shows, not the many more the text would have at the
// narrow widths the input bar is sized at; each key lays out only the lines
// around the caret, and marks only those lines for drawing.
TEST_F(InputKeyboardTest, KeysInALongTextLayOutAndMarkOnlyTheLinesAroundTheCaret) {
  std::string words;
  for (int i = 0; words.size() < 100 * 1024; ++i) words += i % 14 == 13 ? "word\n" : "word ";
  const std::string unbroken(100 * 1024, 'x');
  for (const std::string& pasted : {words, unbroken}) {
    SCOPED_TRACE(pasted.front() == 'x' ? "unbroken" : "words");
    open();
    UIPasteboard::general().setString(pasted);
    const auto pasteBefore = TextLayout::linesLaidOut();
    send({KeyCode::character, "v", KeyModifiers::control()});
    ASSERT_EQ(text(), pasted);
    // A few thousand lines at the field's width; a letter wide, 100,000.
    EXPECT_LT(TextLayout::linesLaidOut() - pasteBefore, 30'000u);
    const Rect editor = require(ui::findType(controller->graph(), "TextEditor"), "editor").frame;
    const struct {
      const char* name;
      KeyEvent key;
      std::string expected;
      bool staysOnItsLine;  // else the field scrolls: all of it is drawn again
    } keys[] = {
        {"a letter", {KeyCode::character, "q"}, pasted + "q", true},
        {"a line break", {KeyCode::enter, "", KeyModifiers::shift()}, pasted + "q\n", false},
        {"backspace", {KeyCode::backspace, ""}, pasted + "q", false},
        {"another letter", {KeyCode::character, "r"}, pasted + "qr", true},
    };
    for (const auto& key : keys) {
      SCOPED_TRACE(key.name);
      const auto laidBefore = TextLayout::linesLaidOut();
      send(key.key);
      EXPECT_EQ(text(), key.expected);
      EXPECT_LT(TextLayout::linesLaidOut() - laidBefore, 300u);
      if (!key.staysOnItsLine) continue;
      const ui::GraphDamage& damage = controller->graph().lastDamage();
      ASSERT_FALSE(damage.everything);
      double marked = 0;
      for (const Rect& area : damage.areas) marked += area.width() * area.height();
      // About two of the field's lines: the one typed on and the caret's.
      EXPECT_LT(marked, editor.width() * 64);
    }
  }
}

}  // namespace
}  // namespace tz
