/*
 * Tests text editing at two levels. First, TextEditingState is driven directly: a table of cases
 * applies keys to a starting text and selection and checks the result. Then TextInputTest hosts a
 * screen in a UIWindow and sends keys and taps through the window. Each event is followed by
 * draining the main queue, so the binding, the layout and the node content are settled before they
 * are read. The later tests cover line limits and scrolling, the caret blink on the virtual clock,
 * taps and drags, submitting, key handlers, and selectable text with links.
 */
#include "swiftui/detail/text_editing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "test_support.h"
#include "uikit/application.h"
#include "uikit/pasteboard.h"
#include "uikit/screen.h"
#include "uikit/touch_driver.h"
#include "uikit/window.h"

namespace tz::ui {
namespace {

using detail::TextEditingState;
using detail::TextSelection;
using testing::require;

// Shorthands for the three kinds of KeyEvent the tests send: a key with no text, typed text with
// no modifiers, and a letter with Control held, which the tests use for select all (a), cut (x),
// copy (c), paste (v) and undo (z).
KeyEvent key(KeyCode code, KeyModifiers modifiers = {}) { return KeyEvent{code, "", modifiers}; }
KeyEvent typed(std::string text) { return KeyEvent{KeyCode::character, std::move(text), {}}; }
KeyEvent control(char letter) {
  return KeyEvent{KeyCode::character, std::string(1, letter), KeyModifiers::control()};
}

// Each case starts from its own text and selection, applies the keys in order, and checks both.
// Offsets count bytes, and a selection reads as anchor then caret: Shift+Left twice from {5, 5}
// keeps the anchor at 5 and leaves the caret at 3.
TEST(TextEditingStateTest, KeysEditAndMoveByCharactersAndWords) {
  struct Case {
    const char* name;
    std::string start;
    TextSelection selection;
    std::vector<KeyEvent> keys;
    std::string text;
    TextSelection after;
  };
  // Offsets in accented are a at 0, the two-byte letter at bytes 1 and 2, and z at 3. Backspace
  // from 3 removes bytes 1 and 2, leaving "az" with the caret at 1, and Right from 0 steps to 1
  // and then to 3.
  const std::string accented = "a\xC3\xA9z";  // a, e-acute (2 bytes), z
  // In the undo case the caret goes from 1 to 3 over "ab", and Left ends the typed run at 2.
  // Typing "c" then gives "xacb", so one undo removes only "c" and leaves "xab" with the caret at
  // 2.
  const std::vector<Case> cases = {
      {"types at the caret", "ac", {1, 1}, {typed("b")}, "abc", {2, 2}},
      {"typing replaces the selection", "hello", {0, 5}, {typed("bye")}, "bye", {3, 3}},
      {"backspace takes a whole character",
       accented,
       {3, 3},
       {key(KeyCode::backspace)},
       "az",
       {1, 1}},
      {"delete takes the next character",
       accented,
       {1, 1},
       {key(KeyCode::deleteForward)},
       "az",
       {1, 1}},
      {"backspace at the start does nothing",
       "ab",
       {0, 0},
       {key(KeyCode::backspace)},
       "ab",
       {0, 0}},
      {"ctrl+backspace takes a word",
       "one two",
       {7, 7},
       {key(KeyCode::backspace, KeyModifiers::control())},
       "one ",
       {4, 4}},
      {"left and right step over characters",
       accented,
       {0, 0},
       {key(KeyCode::right), key(KeyCode::right)},
       accented,
       {3, 3}},
      {"shift extends the selection",
       "hello",
       {5, 5},
       {key(KeyCode::left, KeyModifiers::shift()), key(KeyCode::left, KeyModifiers::shift())},
       "hello",
       {5, 3}},
      {"left collapses a selection to its start",
       "hello",
       {1, 4},
       {key(KeyCode::left)},
       "hello",
       {1, 1}},
      {"ctrl+right goes to the end of the word",
       "one two",
       {0, 0},
       {key(KeyCode::right, KeyModifiers::control())},
       "one two",
       {3, 3}},
      {"home and end without a layout", "one two", {3, 3}, {key(KeyCode::end)}, "one two", {7, 7}},
      {"enter breaks the line", "ab", {1, 1}, {key(KeyCode::enter)}, "a\nb", {2, 2}},
      {"select all, cut, undo",
       "abc",
       {1, 1},
       {control('a'), control('x'), control('z')},
       "abc",
       {0, 3}},
      {"undo takes back one typed run",
       "x",
       {1, 1},
       {typed("a"), typed("b"), key(KeyCode::left), typed("c"), control('z')},
       "xab",
       {2, 2}},
      {"invalid typed bytes are repaired", "", {0, 0}, {typed("\xFF")}, "\xEF\xBF\xBD", {3, 3}},
  };
  // A fresh state for each case, with SCOPED_TRACE naming the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditingState state;
    state.sync(c.start);
    state.select(c.selection);
    // No layout is given, so End reaches the end of the whole text (7 in "one two"). With true
    // here Enter inserts a line break, whereas with false, as in the next test, it is ignored.
    for (const KeyEvent& event : c.keys) state.handleKey(event, nullptr, true);
    EXPECT_EQ(state.text(), c.text);
    EXPECT_EQ(state.selection(), c.after);
  }
}

// With false, Enter is reported as ignored, and insert turns each line break into one space.
// "\r\n" counts as a single break, so "one\ntwo\r\n" becomes "one two ".
TEST(TextEditingStateTest, SingleLineInputsTurnLineBreaksIntoSpaces) {
  TextEditingState state;
  EXPECT_EQ(state.handleKey(key(KeyCode::enter), nullptr, false),
            TextEditingState::Outcome::ignored);
  state.insert("one\ntwo\r\n", false);
  EXPECT_EQ(state.text(), "one two ");
}

// A screen with one editor, its text recorded at every change of the binding.
struct EditorScreen {
  // Shared with the test: the binding's setter appends every value it is given, so the test sees
  // the text after each change, in order.
  std::shared_ptr<std::vector<std::string>> edits;
  std::optional<int> lineLimit;
  // When set, the editor gets an onSubmit that counts Enter presses. When null, no handler is
  // attached, and Enter breaks the line.
  std::shared_ptr<int> submits;
  View body(Context& context) const {
    auto text = context.state(std::string());
    auto focused = context.state(false);
    auto log = edits;
    // The setter logs before storing, so edits holds exactly the values written through the
    // binding.
    Binding<std::string> recorded([text] { return *text; },
                                  [text, log](std::string value) {
                                    log->push_back(value);
                                    text.set(std::move(value));
                                  });
    View editor = TextEditor(recorded)
                      .focused(focused.binding())
                      .lineLimit(lineLimit)
                      .accessibilityIdentifier("editor")
                      .frame(240, std::nullopt);
    if (submits) {
      auto count = submits;
      editor = editor.onSubmit([count] { ++*count; });
    }
    return VStack({editor, Spacer()}).padding(20);
  }
};

class TextInputTest : public testing::UiTest {
 protected:
  // Resets the screen, application and pasteboard singletons, so each test starts unfocused and
  // with an empty clipboard. It also drops the fixed text measurer the base class installs.
  TextInputTest() {
    setTextMeasurer(nullptr);
    UIScreen::main().reset();
    UIApplication::shared().reset();
    UIPasteboard::general().setString("");
  }
  // Queued main-queue work runs before the application is reset.
  ~TextInputTest() override {
    drain();
    UIApplication::shared().reset();
  }

  // The window must be key, visible and laid out before keys or taps reach the graph. The drain
  // then runs the work the first layout queued, so frames and content can be read.
  void open(View root) {
    controller = std::make_shared<UIHostingController>(std::move(root));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    drain();
  }
  // Looked up afresh on every call, after each event; require throws if the identifier is no
  // longer in the graph.
  const Node& editor() { return require(findIdentifier(controller->graph(), "editor"), "editor"); }
  // Draining after each event lets the binding change and the update it queues finish before the
  // next assertion or event.
  void send(const KeyEvent& event) {
    window->sendKeyEvent(event);
    drain();
  }
  // Sends one event per byte: '\n' becomes Enter and every other byte a one-byte typed event.
  // Multi-byte text therefore has to go through send as a single event.
  void type(const std::string& text) {
    for (char c : text) send(c == '\n' ? key(KeyCode::enter) : typed(std::string(1, c)));
  }
  // Focus comes from a real tap at the editor's centre through the window, the same path a user's
  // touch takes.
  void focusByTap() {
    tz::TouchDriver touches(window);
    touches.tap(editor().frame.center());
    drain();
  }

  std::shared_ptr<UIHostingController> controller;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<std::vector<std::string>> edits = std::make_shared<std::vector<std::string>>();
};

TEST_F(TextInputTest, KeysSentToTheWindowEditTheFocusedEditor) {
  open(EditorScreen{edits, std::nullopt, nullptr});
  EXPECT_FALSE(controller->hostingView()->isFirstResponder());
  // With nothing focused, the window reports the key as not handled.
  EXPECT_FALSE(window->sendKeyEvent(typed("x"))) << "no focus, no typing";
  focusByTap();
  EXPECT_TRUE(contentOf<TextInputContent>(editor()).isFocused);
  EXPECT_TRUE(controller->hostingView()->isFirstResponder());

  type("Hi");
  send(typed("\xC3\xA9"));  // an input method's commit
  // One entry per event; the two-byte commit arrives as one edit, not two.
  EXPECT_EQ(*edits, (std::vector<std::string>{"H", "Hi", "Hi\xC3\xA9"}));
  // Shift+Left twice selects "i" and the accented letter; backspace removes both.
  send(key(KeyCode::left, KeyModifiers::shift()));
  // The caret starts at 4, after the two bytes of "Hi" and the two of the accented letter. Left
  // steps to 2 and then to 1, and selectedRange lists the ends in order as {1, 4}.
  send(key(KeyCode::left, KeyModifiers::shift()));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).selectedRange,
            (std::pair<std::size_t, std::size_t>{1, 4}));
  send(key(KeyCode::backspace));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, "H");
  // Lines: Up and Home reach the start of the first line.
  type("ello\nworld");
  // After "Hello\nworld" the caret ends line two. Up moves to line one and Home to offset 0, so
  // ">" lands before "Hello".
  send(key(KeyCode::up));
  send(key(KeyCode::home));
  send(typed(">"));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, ">Hello\nworld");
  // Down and End return to the end of the second line, where "!" is appended.
  send(key(KeyCode::down));
  send(key(KeyCode::end));
  send(typed("!"));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, ">Hello\nworld!");
  EXPECT_EQ(edits->back(), ">Hello\nworld!");

  // Select all and copy to the clipboard; cut, paste back twice, undo once.
  send(control('a'));
  send(control('c'));
  EXPECT_EQ(UIPasteboard::general().string(), ">Hello\nworld!");
  // Cut empties the editor, and two pastes double the text. One undo takes back only the second
  // paste, and the binding records the restored text.
  send(control('x'));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, "");
  send(control('v'));
  send(control('v'));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, ">Hello\nworld!>Hello\nworld!");
  send(control('z'));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, ">Hello\nworld!");
  EXPECT_EQ(edits->back(), ">Hello\nworld!");
}

TEST_F(TextInputTest, TheEditorGrowsToItsLineLimitThenScrollsToTheCaret) {
  open(EditorScreen{edits, 10, nullptr});
  focusByTap();
  const double oneLine = editor().frame.height();
  // A height above 10 points rules out an empty frame, so the multiples below count lines.
  ASSERT_GT(oneLine, 10);
  type("1\n2\n3");
  EXPECT_NEAR(editor().frame.height(), 3 * oneLine, 1);
  type("\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  const Node& grown = editor();
  // Twelve lines are typed, but the lineLimit of 10 caps the height at ten line heights.
  EXPECT_NEAR(grown.frame.height(), 10 * oneLine, 1) << "ten lines, not twelve";
  // Scrolled so that the caret on the last line shows at the bottom.
  const Rect caret = contentOf<TextInputContent>(grown).textLayout->caretRect(
      contentOf<TextInputContent>(grown).text.size());
  // The caret's bottom in the editor's coordinates is textOrigin plus the caret rect's maxY. A
  // textOrigin above the frame's top means the text has scrolled up.
  const double caretBottom = contentOf<TextInputContent>(grown).textOrigin.y + caret.maxY();
  EXPECT_LT(contentOf<TextInputContent>(grown).textOrigin.y, grown.frame.minY());
  EXPECT_NEAR(caretBottom, grown.frame.maxY(), 1);
  // Back at the top, the text scrolls back.
  send(key(KeyCode::home, KeyModifiers::control()));
  EXPECT_NEAR(contentOf<TextInputContent>(editor()).textOrigin.y, editor().frame.minY(), 0.01);
}

// The caret blinks on the main queue's clock; each flip marks only the
// caret's area of the window to be drawn again, without an update.
TEST_F(TextInputTest, TheCaretBlinksByRedrawingItsAreaWithoutAnUpdate) {
  open(EditorScreen{edits, std::nullopt, nullptr});
  focusByTap();
  type("ab");
  const std::uint64_t updates = controller->graph().updateCount();
  // The caret rect for offset 2 is shifted by textOrigin, so it is in the same coordinates as the
  // window's dirty rects.
  const Rect caret = [&] {
    const auto& content = contentOf<TextInputContent>(editor());
    const Rect r = content.textLayout->caretRect(2);
    return Rect(r.minX() + content.textOrigin.x, r.minY() + content.textOrigin.y, r.width(),
                r.height());
  }();
  window->layoutIfNeeded();
  // Laying out and taking the dirty rects now clears the marks left by typing, so each take in the
  // loop returns only what one flip marked.
  window->takeDirtyRects();
  const std::optional<std::size_t> on(2), off;
  // Each pair is a clock step and the caret expected after it. The caret is hidden after 0.5 s and
  // shown after another 0.5 s. The last step of 0.6 s goes past the next flip's due time rather
  // than landing on it.
  for (const auto& [seconds, shown] : {std::pair{0.5, off}, {0.5, on}, {0.6, off}}) {
    MainQueue::shared().advance(seconds);
    EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), shown);
    const std::vector<Rect> marked = window->takeDirtyRects();
    ASSERT_FALSE(marked.empty()) << "the flip was not marked";
    for (const Rect& area : marked) {
      // Every marked area lies within the caret grown by 2 points on each side, and covers the
      // whole caret.
      EXPECT_TRUE(caret.insetBy(-2, -2).contains(area))
          << area.minX() << "," << area.minY() << " " << area.width() << "x" << area.height();
      EXPECT_TRUE(area.contains(caret));
    }
  }
  EXPECT_EQ(controller->graph().updateCount(), updates) << "a blink updated the graph";
  // Typing shows the caret at once and restarts its timer: it is still shown 0.4 s later and
  // hidden 0.6 s after the keystroke.
  send(typed("c"));  // typing shows the caret again at once
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::optional<std::size_t>(3));
  MainQueue::shared().advance(0.4);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::optional<std::size_t>(3));
  MainQueue::shared().advance(0.2);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::nullopt);
}

// A screen out of the window (a tab not shown) keeps no blink going; shown
// again, its caret blinks again.
TEST_F(TextInputTest, AFocusedFieldOutOfSightDoesNotBlink) {
  open(EditorScreen{edits, std::nullopt, nullptr});
  focusByTap();
  auto hosting = controller->hostingView();
  // The hosting view leaves the window while its editor keeps focus.
  hosting->removeFromSuperview();
  MainQueue::shared().advance(0.6);
  drain();
  const std::uint64_t updates = controller->graph().updateCount();
  // nextDueTime being nullopt means nothing at all is pending on the clock, not only no blink.
  EXPECT_EQ(MainQueue::shared().nextDueTime(), std::nullopt) << "a blink is still pending";
  MainQueue::shared().advance(5);
  EXPECT_EQ(controller->graph().updateCount(), updates);
  // The caret stays in its shown state at offset 0 while out of the window.
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::optional<std::size_t>(0));
  window->addSubview(hosting);
  window->layoutIfNeeded();
  drain();
  // Back in the window the caret is still shown, and blinking resumes, hiding it 0.5 s later.
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::optional<std::size_t>(0));
  MainQueue::shared().advance(0.5);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).shownCaret(), std::nullopt);
}

// Flips fall due at whatever times the clock gives (a field focused on the
// real clock, then driven on the virtual one): each steps the clock on. A
// flip worked out from the time elapsed could fall due at the very moment
// it ran, and a clock standing still would then run it (and an update) for
// ever.
TEST_F(TextInputTest, BlinksEndAtAnyStartingTime) {
  // A ViewGraph of 390 by 844 points with no window, tapped and timed directly.
  ViewGraph graph(EditorScreen{edits, std::nullopt, nullptr}, {390, 844});
  std::uint64_t updates = 0;
  // Counts updates; past 1000 it throws, turning an endless chain of updates into a test failure
  // instead of a hang.
  graph.setDidUpdate([&] {
    if (++updates > 1000) throw std::runtime_error("updates without end");
  });
  ui::TouchDriver touches(graph);
  for (int start = 0; start < 200; ++start) {
    SCOPED_TRACE(start);
    // Each round moves the clock on by a different fractional amount before the tap that focuses
    // the editor.
    MainQueue::shared().advance(0.137 + start * 1.0009765625 / 7);
    touches.tap(require(findIdentifier(graph, "editor"), "editor"));
    updates = 0;
    ASSERT_NO_THROW(MainQueue::shared().advance(2));
    // Over two seconds the count must stay at 5 or below.
    EXPECT_LE(updates, 5u);
  }
}

TEST_F(TextInputTest, TapsPlaceTheCaretAndDragsSelect) {
  open(EditorScreen{edits, std::nullopt, nullptr});
  focusByTap();
  type("alpha beta gamma");
  const Node& node = editor();
  // A window point one point right of the caret's left edge for an offset, at the middle of its
  // line, found through textOrigin.
  const auto pointAt = [&](std::size_t offset) {
    const Rect caret = contentOf<TextInputContent>(node).textLayout->caretRect(offset);
    return Point{contentOf<TextInputContent>(node).textOrigin.x + caret.minX() + 1,
                 contentOf<TextInputContent>(node).textOrigin.y + caret.midY()};
  };
  // Offset 6 is the start of "beta" in "alpha beta gamma", so "X" is typed in front of it.
  const Point betaStart = pointAt(6);
  tz::TouchDriver touches(window);
  touches.tap(betaStart);
  drain();
  send(typed("X"));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, "alpha Xbeta gamma");
  // With "X" inserted, "beta" spans 7 to 11, and a drag between those carets selects exactly it.
  const Node& moved = editor();
  const Rect from = contentOf<TextInputContent>(moved).textLayout->caretRect(7);
  const Rect to = contentOf<TextInputContent>(moved).textLayout->caretRect(11);
  const Point origin = contentOf<TextInputContent>(moved).textOrigin;
  touches.drag({origin.x + from.minX() + 1, origin.y + from.midY()},
               {origin.x + to.minX() + 1, origin.y + to.midY()});
  drain();
  EXPECT_EQ(contentOf<TextInputContent>(editor()).selectedRange,
            (std::pair<std::size_t, std::size_t>{7, 11}));
  // Two quick taps on a word select it; two slow ones only place the caret.
  MainQueue::shared().advance(1);
  // In "alpha Xbeta gamma", "gamma" runs from 12 to 17, so two quick taps at 15 select {12, 17}.
  const Rect inGamma = contentOf<TextInputContent>(editor()).textLayout->caretRect(15);
  const Point gamma{contentOf<TextInputContent>(editor()).textOrigin.x + inGamma.minX(),
                    contentOf<TextInputContent>(editor()).textOrigin.y + inGamma.midY()};
  touches.tap(gamma);
  touches.tap(gamma);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).selectedRange,
            (std::pair<std::size_t, std::size_t>{12, 17}));
  // Taps a second apart count as single taps: the selection goes and the caret rests at 15.
  MainQueue::shared().advance(1);
  touches.tap(gamma);
  MainQueue::shared().advance(1);
  touches.tap(gamma);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).selectedRange, std::nullopt);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).caretOffset, std::optional<std::size_t>(15));
}

// With onSubmit attached, Enter submits and inserts nothing; Shift+Enter inserts a line break and
// does not submit.
TEST_F(TextInputTest, EnterSubmitsAndShiftEnterBreaksTheLine) {
  auto submits = std::make_shared<int>(0);
  open(EditorScreen{edits, std::nullopt, submits});
  focusByTap();
  type("hi");
  send(key(KeyCode::enter));
  EXPECT_EQ(*submits, 1);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, "hi");
  send(key(KeyCode::enter, KeyModifiers::shift()));
  EXPECT_EQ(*submits, 1);
  EXPECT_EQ(contentOf<TextInputContent>(editor()).text, "hi\n");
}

TEST_F(TextInputTest, AFieldScrollsSidewaysAndKeyHandlersSeeKeysFirst) {
  auto text = std::make_shared<std::string>();
  auto seen = std::make_shared<std::vector<std::string>>();
  // A plain binding to a shared string, so the test reads the text directly.
  Binding<std::string> binding([text] { return *text; },
                               [text](std::string value) { *text = std::move(value); });
  open(TextField("Message", binding)
           .focused(Binding<bool>::constant(true))
           .onKeyPress([seen](const KeyEvent& event) {
             if (event.text != "#") return false;
             seen->push_back(event.text);
             return true;
           })
           .accessibilityIdentifier("editor")
           .frame(100, 30));
  type("a line much wider than the field#");
  EXPECT_EQ(*text, "a line much wider than the field");
  EXPECT_EQ(*seen, std::vector<std::string>{"#"});
  const Node& field = editor();
  const Rect caret = contentOf<TextInputContent>(field).textLayout->caretRect(text->size());
  // Text wider than the 100-point frame scrolls left: the origin lies before the frame's left
  // edge, and the caret's right edge meets the frame's right edge. The single line is centred
  // vertically in the 30-point height.
  EXPECT_LT(contentOf<TextInputContent>(field).textOrigin.x, field.frame.minX());
  EXPECT_NEAR(contentOf<TextInputContent>(field).textOrigin.x + caret.maxX(), field.frame.maxX(),
              0.5);
  EXPECT_NEAR(contentOf<TextInputContent>(field).textOrigin.y +
                  contentOf<TextInputContent>(field).textLayout->lines()[0].frame.midY(),
              field.frame.midY(), 0.5);
  // Home scrolls the text back, so its origin sits exactly at the frame's left edge.
  send(key(KeyCode::home));
  EXPECT_EQ(contentOf<TextInputContent>(editor()).textOrigin.x, editor().frame.minX());
}

TEST_F(TextInputTest, SelectableTextCopiesAndLinksReportTaps) {
  auto opened = std::make_shared<std::vector<std::string>>();
  // The link covers "the site", starting at offset 4, after the four bytes of "See ".
  AttributedString rich("See ");
  TextAttributes link;
  link.link = "https://example.com";
  rich.append(AttributedString("the site", link));
  rich.append(AttributedString(" for more"));
  open(VStack({Text(rich).accessibilityIdentifier("rich"),
               Text("Plain words to copy").textSelection(true).accessibilityIdentifier("plain"),
               Spacer()})
           .padding(20)
           .onOpenURL([opened](const std::string& url) { opened->push_back(url); }));
  tz::TouchDriver touches(window);
  const Node& richNode = require(findIdentifier(controller->graph(), "rich"), "rich");
  const Rect linkStart = contentOf<TextContent>(richNode).textLayout->caretRect(4);
  const Point richOrigin = contentOf<TextContent>(richNode).textOrigin;
  // A tap 8 points into the link reports its URL; a tap 2 points into "See" reports nothing, so
  // opened holds one entry.
  touches.tap({richOrigin.x + linkStart.minX() + 8, richOrigin.y + linkStart.midY()});
  touches.tap({richOrigin.x + 2, richOrigin.y + linkStart.midY()});
  EXPECT_EQ(*opened, (std::vector<std::string>{"https://example.com"}));

  const Node& plain = require(findIdentifier(controller->graph(), "plain"), "plain");
  // In "Plain words to copy", offset 6 starts "words", 11 ends it, and 13 lies inside "to", which
  // spans 12 to 14.
  const Rect words = contentOf<TextContent>(plain).textLayout->caretRect(6);
  const Rect copy = contentOf<TextContent>(plain).textLayout->caretRect(11);
  const Rect inTo = contentOf<TextContent>(plain).textLayout->caretRect(13);
  const Point origin = contentOf<TextContent>(plain).textOrigin;
  // Dragging across "words" selects {6, 11} and makes the hosting view first responder, so the
  // control keys below reach the text.
  touches.drag({origin.x + words.minX() + 1, origin.y + words.midY()},
               {origin.x + copy.minX() + 1, origin.y + copy.midY()});
  drain();
  EXPECT_EQ(contentOf<TextContent>(require(findIdentifier(controller->graph(), "plain"), "plain"))
                .selectedRange,
            (std::pair<std::size_t, std::size_t>{6, 11}));
  EXPECT_TRUE(controller->hostingView()->isFirstResponder());
  send(control('c'));
  EXPECT_EQ(UIPasteboard::general().string(), "words");
  send(control('a'));
  send(control('c'));
  EXPECT_EQ(UIPasteboard::general().string(), "Plain words to copy");
  // Two quick taps select a word.
  MainQueue::shared().advance(1);
  touches.tap({origin.x + inTo.minX(), origin.y + inTo.midY()});
  touches.tap({origin.x + inTo.minX(), origin.y + inTo.midY()});
  EXPECT_EQ(contentOf<TextContent>(require(findIdentifier(controller->graph(), "plain"), "plain"))
                .selectedRange,
            (std::pair<std::size_t, std::size_t>{12, 14}));
  MainQueue::shared().advance(1);
  // A tap clears the selection and the window's keys go nowhere.
  touches.tap({origin.x + 2, origin.y + words.midY()});
  drain();
  EXPECT_EQ(contentOf<TextContent>(require(findIdentifier(controller->graph(), "plain"), "plain"))
                .selectedRange,
            std::nullopt);
  EXPECT_FALSE(controller->hostingView()->isFirstResponder());
}

}  // namespace
}  // namespace tz::ui
