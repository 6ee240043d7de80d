/*
 * Tests ErrorView, LoadingView and GrowingTextEditor laid out in ui::ViewGraph instances on a
 * 390x844 screen, using KitViewTest's fixed text measures and haptic log. Each test builds a view,
 * calls update to lay it out, finds nodes by type, text or identifier, and checks frames, effects
 * and content. TouchDriver feeds taps and typed text into the graph, and another update is needed
 * before the changed layout can be read. GrowingTextEditorTest keeps the edited text in one shared
 * string that every binding it makes reads and writes, so the value survives rebuilt bindings and
 * graph updates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/error_view.h"
#include "app/kit/growing_text_editor.h"
#include "app/kit/loading_view.h"
#include "kit_test_support.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz {
namespace {

using testing::require;

class ErrorAndLoadingTest : public testing::KitViewTest {};

TEST_F(ErrorAndLoadingTest, ErrorViewCentresItsTextsAndPutsTheButtonAboveTheBottom) {
  int taps = 0;
  // The button's bottom is expected 50 points above the 34-point bottom inset, and the content
  // column is expected to be centred between the two insets.
  const EdgeInsets safeArea{47, 0, 34, 0};
  ui::ViewGraph graph(
      ui::View(ErrorView{ui::View(Color(1, 0, 0)).frame(60, 60).accessibilityIdentifier("icon"),
                         "No camera access and a title far too long for one line of the screen",
                         "Allow access to the camera in the settings to scan your documents",
                         "Open Settings", [&taps] { ++taps; }, 12}),
      {390, 844}, safeArea);
  graph.update();

  const ui::Node& button = require(ui::findType(graph, "Button"), "button");
  // A 270x45 button centred at x 195 leaves 60 points of margin on each side of the 390-wide
  // screen.
  EXPECT_EQ(button.frame.size, (Size{270, 45}));
  EXPECT_EQ(button.frame.midX(), 195);
  // 844 - 34 - 50 = 760.
  EXPECT_EQ(button.frame.maxY(), 844 - 34 - 50);

  const ui::Node& title = require(
      ui::findText(graph, "No camera access and a title far too long for one line of the screen"),
      "title");
  // The long title would need several lines, but its node is one 24-point line high.
  EXPECT_EQ(title.frame.height(), 24) << "cut to one line";
  const ui::Node& message = require(
      ui::findText(graph, "Allow access to the camera in the settings to scan your documents"),
      "message");
  // The message's parent is 330 wide, leaving 30 points of padding on each side.
  EXPECT_EQ(require(message.parent, "message frame").frame.width(), 390 - 60)
      << "the message spans the padded width";
  // A frame taller than 17 means the message has wrapped onto more than one line.
  EXPECT_GT(message.frame.height(), 17) << "the message wraps";
  EXPECT_EQ(ui::contentOf<ui::TextContent>(message).textAlignment, ui::TextAlignmentMode::center);
  const ui::Node& icon = require(ui::findIdentifier(graph, "icon"), "icon");
  // The spacing argument 12 is the gap both between icon and title and between title and message.
  EXPECT_EQ(title.frame.minY() - icon.frame.maxY(), 12);
  EXPECT_EQ(message.frame.minY() - title.frame.maxY(), 12);
  // The column from the icon's top to the message's bottom is centred in the safe area: 47 + (844
  // - 47 - 34) / 2 = 428.5, within half a point.
  EXPECT_NEAR((icon.frame.minY() + message.frame.maxY()) / 2, 47 + (844 - 47 - 34) / 2.0, 0.5);

  ui::TouchDriver(graph).tap(button);
  EXPECT_EQ(taps, 1);
  // One tap records exactly one haptic.
  EXPECT_EQ(haptics(), 1u) << "the filled style plays the selection haptic";
}

TEST_F(ErrorAndLoadingTest, LoadingViewShowsACaptionOnlyWhenGiven) {
  struct Case {
    std::optional<std::string> title;
    std::vector<std::string> texts;
  };
  // An absent title shows no text, while an empty string still makes an empty caption node; only a
  // given title is looked up below.
  for (const Case& c : {Case{std::nullopt, {}}, Case{"", {""}}, Case{"Loading", {"Loading"}}}) {
    ui::ViewGraph graph(ui::View(LoadingView{c.title}), {390, 844}, {47, 0, 34, 0});
    graph.update();
    EXPECT_EQ(ui::visibleTexts(graph), c.texts);
    const ui::Node& spinner = require(ui::findType(graph, "ProgressView"), "spinner");
    // The spinner is scaled by 1.25 in both directions.
    EXPECT_EQ(require(ui::ancestorOfType(spinner, "scaleEffect"), "scale").effects.scale,
              (Size{1.25, 1.25}));
    const auto backdrop =
        ui::findAllNodes(graph, [](const ui::Node& node) { return node.typeName == "opacity"; });
    ASSERT_FALSE(backdrop.empty());
    // The first opacity node is the 0.75 backdrop covering the full 390x844 screen, safe area
    // included.
    EXPECT_EQ(backdrop.front()->effects.opacity, 0.75);
    EXPECT_EQ(backdrop.front()->frame, Rect(0, 0, 390, 844)) << "dims the whole screen";
    if (c.title) {
      const ui::Node& caption = require(ui::findText(graph, *c.title), "caption");
      // The caption sits 10 points below the spinner.
      EXPECT_EQ(caption.frame.minY() - spinner.frame.maxY(), 10);
    }
  }
}

class GrowingTextEditorTest : public testing::KitViewTest {
 protected:
  // The editor gets a minimum height of 10, the caller's maximum, a fixed 200 width and a 10-point
  // font, which the height cases below rely on.
  ui::View editor(double maxHeight) {
    return ui::View(GrowingTextEditor{"Message", binding()})
        .frame(ui::FlexibleFrame{.minHeight = 10, .maxHeight = maxHeight})
        .frame(200, std::nullopt)
        .font(Font::systemFont(10));
  }
  static const ui::Node& textEditor(const ui::ViewGraph& graph) {
    return require(ui::findType(graph, "TextEditor"), "editor");
  }
  // The sizing text's opacity: the placeholder shows while it is 1.
  static double placeholderOpacity(const ui::ViewGraph& graph, const std::string& shown) {
    // The sizing text is found by its shown string: "Message" while the text is empty, otherwise
    // the typed text.
    const ui::Node& sizing = require(ui::findText(graph, shown), "sizing text");
    return require(ui::ancestorOfType(sizing, "opacity"), "opacity").effects.opacity;
  }

  ui::Binding<std::string> binding() {
    // Capturing the shared_ptr rather than the fixture makes each binding from editor() read and
    // write the same string.
    auto value = text;
    return ui::Binding<std::string>([value] { return *value; },
                                    [value](std::string changed) { *value = std::move(changed); });
  }

  std::shared_ptr<std::string> text = std::make_shared<std::string>();
};

TEST_F(GrowingTextEditorTest, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
  ui::ViewGraph graph(editor(100), {390, 844}, {});
  graph.update();
  struct Case {
    std::string text;
    double opacity;
  };
  // Whitespace-only "  \n" counts as text, so the placeholder fades to 0. Emptying the text again
  // brings it back to 1.
  for (const Case& c : {Case{"", 1}, Case{"H", 0}, Case{"", 1}, Case{"  \n", 0}}) {
    ui::TouchDriver(graph).typeText(textEditor(graph), c.text);
    graph.update();
    EXPECT_EQ(placeholderOpacity(graph, c.text.empty() ? "Message" : c.text), c.opacity)
        << "'" << c.text << "'";
    // The placeholder's text node exists only while the text is empty.
    EXPECT_EQ(ui::findText(graph, "Message") != nullptr, c.text.empty());
  }
}

TEST_F(GrowingTextEditorTest, GrowsLineByLineUpToTheCallersMaximum) {
  ui::ViewGraph graph(editor(60), {390, 844}, {});
  struct Case {
    std::string text;
    double height;
  };
  // Font 10: lines of 10 points, plus 9 above and below; past the maximum of
  // 60 the editor keeps the whole lines that fit and scrolls.
  for (const Case& c :
       {Case{"", 28}, Case{"one", 28}, Case{"one\ntwo", 38}, Case{"one\ntwo\nthree", 48},
        Case{"1\n2\n3\n4\n5\n6\n7", 58}, Case{"one", 28}}) {
    // An empty or one-line text gives 10 + 9 + 9 = 28. Seven lines would need 88, but the cap of
    // 60 leaves room for 4 whole lines: 40 + 18 = 58. Typing "one" afterwards shrinks it back to
    // 28.
    ui::TouchDriver(graph).typeText(textEditor(graph), c.text);
    graph.update();
    EXPECT_EQ(textEditor(graph).frame.height(), c.height) << c.text;
    // The width stays the 200 set by the outer frame at every height.
    EXPECT_EQ(textEditor(graph).frame.width(), 200);
  }
}

// However narrow, the prompt stays on one line: whole when it fits, else its
// beginning and an ellipsis; never wrapped onto a second line mid-word. The
// caller's line limit (the chat input's 10) still bounds a typed text.
TEST_F(GrowingTextEditorTest, ThePromptIsCutWithAnEllipsisOnOneLineAtAnyWidth) {
  // 20 characters at 5 points each make the prompt 100 points wide.
  const std::string prompt = "Type your message...";
  // Font 10 in the fixed measures: 5 points a character, the prompt 100 wide.
  for (const double width : {200.0, 80.0, 40.0, 20.0}) {
    ui::ViewGraph graph(ui::View(GrowingTextEditor{prompt, binding()})
                            .lineLimit(10)
                            .frame(ui::FlexibleFrame{.minHeight = 10, .maxHeight = 200})
                            .frame(width, std::nullopt)
                            .font(Font::systemFont(10)),
                        {390, 844}, {});
    graph.update();
    const ui::Node& shownPrompt = require(ui::findText(graph, prompt), "prompt");
    EXPECT_EQ(shownPrompt.frame.height(), 10) << width << ": one line";
    const std::string shown = ui::shownTextOf(shownPrompt);
    // Of the tested widths, only 200 is above 108, so only that case expects the prompt shown
    // whole.
    if (width > 108) {
      EXPECT_EQ(shown, prompt);
      continue;
    }
    const std::string ellipsis = "\u2026";
    // Even at width 20, the cut text must hold more than the ellipsis alone.
    ASSERT_GT(shown.size(), ellipsis.size()) << width;
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << width << ": " << shown;
    // rfind(..., 0) can only match at position 0, so this checks that the text before the ellipsis
    // is a prefix of the prompt.
    EXPECT_EQ(prompt.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u)
        << width << ": the prompt's beginning, " << shown;
  }
}

TEST_F(GrowingTextEditorTest, TouchesOnThePlaceholderReachTheEditor) {
  ui::ViewGraph graph(editor(100), {390, 844}, {});
  graph.update();
  // The tap lands on the placeholder itself. The editor must end up focused, so the placeholder
  // does not swallow the touch.
  ui::TouchDriver(graph).tap(require(ui::findText(graph, "Message"), "placeholder"));
  graph.update();
  EXPECT_TRUE(ui::contentOf<ui::TextInputContent>(textEditor(graph)).isFocused);
}

}  // namespace
}  // namespace tz
