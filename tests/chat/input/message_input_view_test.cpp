/*
 * Checks the message input bar in two ways: the model's rules for which trailing control shows and
 * whether the clear button shows, driven directly on MessageInputModel, and the view's taps on
 * send, clear and stop, driven through a ViewGraph built from the fixture's bar(). Taps are
 * reported into the fixture's actions list. The fixture's accept flag decides whether the host
 * takes a send, and so whether the bar empties.
 */
#include "chat/input/message_input_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chat/input/message_input_model.h"
#include "chat_input_fixture.h"
#include "swiftui/hosting_controller.h"

namespace tz {
namespace {

using testing::require;
using Control = MessageInputTrailingControl;

// The helpers are static and take the graph, because each test builds its own ViewGraph and
// queries it after every interaction.
class MessageInputViewTest : public testing::ChatInputTest {
 protected:
  static bool shows(const ui::ViewGraph& graph, const std::string& identifier) {
    // A control shows when any node in the graph carries its identifier, so a hidden control is
    // one with no node at all.
    return ui::findIdentifier(graph, identifier) != nullptr;
  }
  static const ui::Node& editor(const ui::ViewGraph& graph) {
    // require fails the test, labelled "editor", when no TextEditor node is present.
    return require(ui::findType(graph, "TextEditor"), "editor");
  }
  static std::string typed(const ui::ViewGraph& graph) {
    return ui::contentOf<ui::TextInputContent>(editor(graph)).text;
  }
};

TEST_F(MessageInputViewTest, TrailingControlAndClearButtonFollowTheRules) {
  struct Case {
    std::string name;
    std::string text;
    bool image;
    bool generating;
    bool recording;
    Control control;
    bool clear;
  };
  // Whitespace, including no-break spaces, never counts as text to send but still shows the clear
  // button. A photo alone does not offer send. Generating offers stop with or without text.
  // Recording keeps the microphone and hides clear even when there is text.
  const Case cases[] = {
      {"empty", "", false, false, false, Control::microphone, false},
      {"blank text", "  \n\t ", false, false, false, Control::microphone, true},
      {"no-break spaces only", "\u00a0\u3000", false, false, false, Control::microphone, true},
      {"text", "Hi", false, false, false, Control::send, true},
      {"photo alone", "", true, false, false, Control::microphone, false},
      {"photo and blank text", " ", true, false, false, Control::microphone, true},
      {"photo and text", "What is it?", true, false, false, Control::send, true},
      {"generating with text", "Hi", false, true, false, Control::stop, true},
      {"generating while empty", "", false, true, false, Control::stop, false},
      {"recording with text", "Hi", false, false, true, Control::microphone, false},
  };
  // One picked photo serves every case; it is attached only where the case asks for it.
  pickedImage = photo(40, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model per case keeps one case's text, image and recording state out of the next.
    auto model = std::make_shared<MessageInputModel>(services());
    model->setText(c.text);
    if (c.image) model->attachImage(*pickedImage, "photos");
    if (c.recording) model->recordingStarted();
    EXPECT_EQ(model->trailingControl(c.generating), c.control);
    EXPECT_EQ(model->showsClearButton(), c.clear);
  }
}

TEST_F(MessageInputViewTest, SendCarriesTheTrimmedTextAndClearsOnlyWhenTheHostTakesIt) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  ui::TouchDriver touches(graph);
  EXPECT_TRUE(shows(graph, "input-microphone"));
  EXPECT_FALSE(shows(graph, "input-clear"));

  touches.typeText(editor(graph), "  Hello there \n");
  EXPECT_TRUE(shows(graph, "input-send"));
  EXPECT_TRUE(shows(graph, "input-clear"));

  // With the host refusing, the send is still reported but the text stays.
  accept = false;
  touches.tap(require(ui::findIdentifier(graph, "input-send"), "send"));
  ASSERT_EQ(actions.size(), 1u);
  // The sent text is trimmed of its leading spaces and its trailing space and newline; no image
  // gives nullopt.
  EXPECT_EQ(actions[0], MessageInputAction::send("Hello there", std::nullopt));
  EXPECT_EQ(typed(graph), "  Hello there \n") << "refused: the bar keeps its text";

  accept = true;
  touches.tap(require(ui::findIdentifier(graph, "input-send"), "send"));
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[1], MessageInputAction::send("Hello there", std::nullopt));
  EXPECT_EQ(typed(graph), "");
  // Once the text is cleared, the empty bar offers the microphone again.
  EXPECT_TRUE(shows(graph, "input-microphone"));
}

TEST_F(MessageInputViewTest, ClearButtonEmptiesTheText) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  ui::TouchDriver touches(graph);
  touches.typeText(editor(graph), "draft");
  touches.tap(require(ui::findIdentifier(graph, "input-clear"), "clear"));
  EXPECT_EQ(typed(graph), "");
  EXPECT_FALSE(shows(graph, "input-clear"));
  // Clearing is local to the bar and reports no action.
  EXPECT_TRUE(actions.empty());
}

TEST_F(MessageInputViewTest, StopWhileGeneratingReportsStopAndKeepsTheText) {
  ui::ViewGraph graph(bar(/*generating=*/true), {390, 200}, {});
  ui::TouchDriver touches(graph);
  touches.typeText(editor(graph), "next question");
  // While generating, send is not offered even with text; stop takes its place and leaves the
  // draft as typed.
  EXPECT_FALSE(shows(graph, "input-send"));
  touches.tap(require(ui::findIdentifier(graph, "input-stop"), "stop"));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], MessageInputAction::stopGenerating());
  EXPECT_EQ(typed(graph), "next question");
}

}  // namespace
}  // namespace tz
