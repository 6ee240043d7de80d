/*
 * Tests MessageView one message at a time in a ui::ViewGraph. It covers which action buttons
 * appear and what they report, where bubbles and their text sit, how text wraps by direction,
 * thumbnails, typeset formulas, code blocks and link taps. The fixture builds each view with a
 * callback that appends every reported Action to actions, so taps driven through TouchDriver can
 * be checked in order. Each test builds a graph, calls settle, and then reads node frames, text
 * content and text layouts instead of pixels. The geometry checks rest on 15 points of row
 * padding, a 1-point ring and 14 points of text padding in a graph 390 points wide.
 */
#include "chat/messages/message_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chat/messages/latex_text_view.h"
#include "graphics/text_layout.h"
#include "message_test_support.h"
#include "uikit/application.h"

namespace tz::testing {
namespace {

using Action = MessageView::Action;

class MessageViewTest : public RenderTest {
 protected:
  // Every action the view reports, in the order reported. gtest makes a fresh fixture for each
  // test, so the list starts empty.
  std::vector<Action> actions;

  // By default the view is not regeneratable and comes from a typed chat, the case of a plain
  // answer.
  MessageView view(Message message, bool regeneratable = false,
                   Chat::Source source = Chat::Source::chat()) {
    return MessageView{std::move(message), source, regeneratable,
                       [this](const Action& action) { actions.push_back(action); }};
  }
};

// The identifiers of the action buttons, left to right.
std::vector<std::string> actionButtons(const ui::ViewGraph& graph) {
  // Action buttons are the nodes whose accessibility identifier starts with "message-". The
  // thumbnail shares that prefix and is left out. Sorting by left edge gives their on-screen
  // order, whatever order the search found them in.
  auto nodes = ui::findAllNodes(graph, [](const ui::Node& node) {
    return node.accessibilityIdentifier.rfind("message-", 0) == 0 &&
           node.accessibilityIdentifier != "message-thumbnail";
  });
  std::sort(nodes.begin(), nodes.end(),
            [](const ui::Node* a, const ui::Node* b) { return a->frame.minX() < b->frame.minX(); });
  std::vector<std::string> names;
  for (const ui::Node* node : nodes) names.push_back(node->accessibilityIdentifier);
  return names;
}

TEST_F(MessageViewTest, ActionRowOnlyUnderGeneratedAnswers) {
  struct Case {
    const char* name;
    Message::Role role;
    Message::Type type;
    bool regeneratable;
    std::vector<std::string> buttons;
  };
  // Predefined model messages and user messages get no buttons, even when regeneratable. A
  // generated answer gets copy and share, and gets regenerate only when regeneratable is true.
  const std::vector<Case> cases = {
      {"greeting", Message::Role::model, Message::Type::predefined, true, {}},
      {"user", Message::Role::user, Message::Type::generated, true, {}},
      {"answer",
       Message::Role::model,
       Message::Type::generated,
       false,
       {"message-copy", "message-share"}},
      {"last answer",
       Message::Role::model,
       Message::Type::generated,
       true,
       {"message-copy", "message-share", "message-regenerate"}},
  };
  for (const Case& c : cases) {
    ui::ViewGraph graph(view(makeMessage(c.role, "Hello there", c.type), c.regeneratable));
    settle();
    EXPECT_EQ(actionButtons(graph), c.buttons) << c.name;
  }
}

TEST_F(MessageViewTest, ButtonsReportTheirActionsInOrder) {
  ui::ViewGraph graph(view(makeMessage(Message::Role::model, "An answer"), true));
  settle();
  ui::TouchDriver touches(graph);
  // Tapped in an order different from the buttons' left-to-right order, so the expected list shows
  // that each button reports its own action rather than its position.
  for (const char* id : {"message-regenerate", "message-copy", "message-share"}) {
    touches.tap(*ui::findIdentifier(graph, id));
  }
  EXPECT_EQ(actions, (std::vector<Action>{Action::regenerate(), Action::copy(), Action::share()}));
}

TEST_F(MessageViewTest, BubblesStandOnTheirRolesSide) {
  for (auto role : {Message::Role::user, Message::Role::model}) {
    ui::ViewGraph graph(view(makeMessage(role, "Short")));
    settle();
    const ui::Node& text = *findTextContaining(graph, "Short");
    if (role == Message::Role::user) {
      // 15 row padding, 1 ring, 14 text padding from the trailing edge.
      EXPECT_NEAR(text.frame.maxX(), 390 - 15 - 1 - 14, 0.5);
    } else {
      // A model bubble mirrors the user's: its text starts 15 + 1 + 14 = 30 points from the
      // leading edge.
      EXPECT_NEAR(text.frame.minX(), 15 + 1 + 14, 0.5);
    }
  }
}

// A line break the user typed (Shift+Enter) starts a new line in the bubble;
// in the model's Markdown a single line break still joins the lines.
TEST_F(MessageViewTest, TheUsersLineBreaksShowAsTyped) {
  const struct {
    Message::Role role;
    const char* shown;
    int lines;
  } cases[] = {
      {Message::Role::user, "Line one\nLine two", 2},
      {Message::Role::model, "Line one Line two", 1},
  };
  // A one-line user message gives the height of one line. Each case's text height must equal its
  // number of lines times that height, within half a line.
  ui::ViewGraph oneLine(view(makeMessage(Message::Role::user, "Line one")));
  settle();
  const double lineHeight = findTextContaining(oneLine, "Line one")->frame.height();
  for (const auto& c : cases) {
    ui::ViewGraph graph(view(makeMessage(c.role, "Line one\nLine two")));
    settle();
    const ui::Node* text = findTextContaining(graph, "Line one");
    ASSERT_NE(text, nullptr);
    // The user's text keeps the newline, while the model's Markdown joins the two lines with a
    // space.
    EXPECT_EQ(ui::contentOf<ui::TextContent>(*text).text, c.shown);
    EXPECT_NEAR(text->frame.height(), c.lines * lineHeight, lineHeight / 2) << c.shown;
  }
}

// An answer's paragraph that reads from right to left ends its lines at the
// bubble's right edge and wraps at the bubble's whole width; one that reads
// from left to right starts them at the left edge.
TEST_F(MessageViewTest, RightToLeftParagraphsEndAtTheBubblesRightEdge) {
  // 15 row padding, 1 ring, 14 text padding on either side.
  const double left = 15 + 1 + 14;
  // right = 390 − 30 = 360. Right-to-left lines must end at 360, and left-to-right lines must
  // start at 30.
  const double right = 390 - left;
  // Mixed-script paragraphs take the direction of their main script: Hebrew with one Latin word is
  // right-to-left, and Latin with one Arabic word is left-to-right. wraps says whether the text
  // needs more than one line.
  const struct {
    const char* name;
    std::string text;
    bool rightToLeft;
    bool wraps;
  } cases[] = {
      {"short Arabic", "مرحبا بكم", true, false},
      {"Arabic",
       "هذا نص عربي طويل لاختبار التفاف الأسطر في فقاعة الإجابة، ويجب أن يستخدم العرض الكامل "
       "للفقاعة وأن تكون محاذاة الأسطر إلى اليمين.",
       true, true},
      {"Hebrew",
       "זוהי פסקה בעברית שנועדה לבדוק את גלישת השורות בבועת התשובה, והשורה האחרונה צריכה להיות "
       "מיושרת לימין.",
       true, true},
      {"Hebrew with a Latin word", "המילה Tezmo היא שם התוכנה, והיא נכתבת באותיות לטיניות.", true,
       true},
      {"Latin with an Arabic word",
       "The word مرحبا means welcome in Arabic, and this paragraph reads from left to right.",
       false, true},
  };
  for (const auto& c : cases) {
    ui::ViewGraph graph(view(makeMessage(Message::Role::model, c.text)));
    settle();
    // A 12-byte prefix finds the node. find compares bytes, so the prefix works for any script.
    const ui::Node* text = findTextContaining(graph, c.text.substr(0, 12));
    ASSERT_NE(text, nullptr) << c.name;
    const ui::TextContent& content = ui::contentOf<ui::TextContent>(*text);
    ASSERT_NE(content.textLayout, nullptr) << c.name;
    const auto& lines = content.textLayout->lines();
    EXPECT_EQ(lines.size() > 1, c.wraps) << c.name;
    for (const TextLine& line : lines) {
      if (c.rightToLeft) {
        // Line frames are relative to textOrigin, so adding textOrigin.x places them in the
        // window.
        EXPECT_NEAR(content.textOrigin.x + line.frame.maxX(), right, 0.5) << c.name;
      } else {
        EXPECT_NEAR(content.textOrigin.x + line.frame.minX(), left, 0.5) << c.name;
      }
    }
    // A wrapped paragraph fills the bubble's width as far as its words allow.
    if (c.wraps) {
      // 0.8 of the 330-point text width means the layout must be wider than 264 points.
      EXPECT_GT(content.textLayout->size().width, (right - left) * 0.8) << c.name;
    }
  }
}

TEST_F(MessageViewTest, ThumbnailIsAtLeast250WideAndTheTextStaysAtItsLeadingEdge) {
  Message message = makeMessage(Message::Role::user, "Hi");
  // A 2:1 image, so at a width of 250 the thumbnail is 125 high.
  message.image = ImageAttachment::withId("A1B2C3D4-0000-0000-0000-000000000000", {1000, 500});
  ui::ViewGraph graph(view(message));
  settle();
  const ui::Node& thumbnail = *ui::findIdentifier(graph, "message-thumbnail");
  EXPECT_DOUBLE_EQ(thumbnail.frame.width(), 250);
  EXPECT_DOUBLE_EQ(thumbnail.frame.height(), 125);
  const ui::Node& text = *findTextContaining(graph, "Hi");
  // The text starts 14 points in from the thumbnail's left edge and 9 points below it.
  EXPECT_NEAR(text.frame.minX(), thumbnail.frame.minX() + 14, 0.5);
  EXPECT_NEAR(text.frame.minY(), thumbnail.frame.maxY() + 9, 0.5);
  // The user's bubble ends at the row's trailing padding.
  EXPECT_NEAR(thumbnail.frame.maxX(), 390 - 15 - 1, 0.5);
}

TEST_F(MessageViewTest, WideTextWidensTheThumbnail) {
  Message message = makeMessage(Message::Role::model,
                                "A long answer that certainly runs wider than two hundred and "
                                "fifty points, so the thumbnail follows it.");
  // A 100 by 100 image alone would give a 250-point thumbnail. The long text makes the bubble
  // wider, and the thumbnail follows.
  message.image = ImageAttachment::withId("A1B2C3D4-0000-0000-0000-000000000000", {100, 100});
  ui::ViewGraph graph(view(message));
  settle();
  const ui::Node& thumbnail = *ui::findIdentifier(graph, "message-thumbnail");
  // As wide as the padded text block, which wraps within the row's 360 less the ring.
  const ui::Node& text = *findTextContaining(graph, "A long answer");
  // The thumbnail is the text's width plus 14 points of padding on each side.
  EXPECT_NEAR(thumbnail.frame.width(), text.frame.width() + 28, 0.5);
  EXPECT_GT(thumbnail.frame.width(), 300);
  EXPECT_LE(thumbnail.frame.width(), 358);
}

TEST_F(MessageViewTest, EmptyTextUnderAThumbnailKeepsItsPaddedLine) {
  Message message = makeMessage(Message::Role::user, "");
  message.image = ImageAttachment::withId("A1B2C3D4-0000-0000-0000-000000000000", {400, 400});
  ui::ViewGraph graph(view(message));
  settle();
  const ui::Node& thumbnail = *ui::findIdentifier(graph, "message-thumbnail");
  const ui::Node* bubble = ui::findType(graph, "MessageBubbleView");
  ASSERT_NE(bubble, nullptr);
  // The space between the thumbnail's bottom and the bubble's bottom, less its 1-point ring, is
  // the text block. With empty text it is the 9-point top and bottom padding alone, 18 in all.
  const double textBlock = bubble->frame.maxY() - 1 - thumbnail.frame.maxY();
  EXPECT_DOUBLE_EQ(textBlock, 9 + 9);
}

TEST_F(MessageViewTest, ThumbnailTapOpensTheImage) {
  Message message = makeMessage(Message::Role::user, "Look");
  message.image = ImageAttachment::withId("A1B2C3D4-0000-0000-0000-000000000000", {300, 300});
  ui::ViewGraph graph(view(message));
  settle();
  ui::TouchDriver(graph).tap(*ui::findIdentifier(graph, "message-thumbnail"));
  // Tapping the thumbnail reports exactly one action: open, with the message's image.
  EXPECT_EQ(actions, std::vector<Action>{Action::open(*message.image)});
}

TEST_F(MessageViewTest, HomeworkAnswersAreTypesetEverythingElseIsMarkdown) {
  // A display formula between dollar pairs, followed by bold Markdown. Typesetting draws the
  // formula as an image and leaves the asterisks as text. Markdown leaves the dollars as text and
  // makes "done" strong.
  const std::string text = "Area:\n\n$$\\frac{a}{b}$$\n\nso **done**.";
  TexRenderer renderer;
  struct Case {
    const char* name;
    Message::Role role;
    Chat::Source source;
    bool typeset;
  };
  // Only a model answer from a homework scan is typeset. The same text from the user, from a typed
  // chat or from another scan mode is shown as Markdown.
  const std::vector<Case> cases = {
      {"homework answer", Message::Role::model, Chat::Source::scan(ScanMode::homework), true},
      {"homework question", Message::Role::user, Chat::Source::scan(ScanMode::homework), false},
      {"typed chat", Message::Role::model, Chat::Source::chat(), false},
      {"other scan", Message::Role::model, Chat::Source::scan(ScanMode::translator), false},
  };
  for (const Case& c : cases) {
    // The renderer reaches the view through the environment under TexRendererKey. settle, then the
    // renderer's waitUntilIdle, then settle again lets a finished formula be applied to the graph
    // before it is searched.
    ui::ViewGraph graph(ui::View(view(makeMessage(c.role, text), false, c.source))
                            .environment<TexRendererKey>(&renderer));
    settle();
    renderer.waitUntilIdle();
    settle();
    const bool hasFormulaImage = ui::findIdentifier(graph, "tex-display-formula") != nullptr;
    EXPECT_EQ(hasFormulaImage, c.typeset) << c.name;
    // Markdown shows the dollars as text and makes "done" strong.
    EXPECT_EQ(findTextContaining(graph, "$$") != nullptr, !c.typeset) << c.name;
    EXPECT_EQ(findTextContaining(graph, "**done**") != nullptr, c.typeset) << c.name;
  }
}

TEST_F(MessageViewTest, CodeBlocksTakeThePaletteOfTheColourScheme) {
  const std::string text = "```python\nreturn 42\n```";
  auto keywordColour = [&](ui::ColorScheme scheme) {
    ui::ViewGraph graph(view(makeMessage(Message::Role::model, text)));
    graph.setColorScheme(scheme);
    graph.update();
    settle();
    const ui::Node& code = *findTextContaining(graph, "return 42");
    // The foreground at index 0 is the colour of the keyword "return". When no colour is set,
    // value_or gives Color::clear, so the comparison fails instead of reading an empty optional.
    return ui::contentOf<ui::TextContent>(code)
        .attributedText->attributesAt(0)
        .foregroundColor.value_or(Color::clear());
  };
  // Exact components are expected, so each scheme's keyword colour must match to the third
  // decimal.
  EXPECT_EQ(keywordColour(ui::ColorScheme::light), Color(0.161, 0.259, 0.467));
  EXPECT_EQ(keywordColour(ui::ColorScheme::dark), Color(0.992, 0.791, 0.45));
}

// Code keeps its lines however long they are; a block wider than the bubble
// scrolls sideways, the way tables do.
TEST_F(MessageViewTest, CodeBlocksKeepTheirLinesAndScrollSideways) {
  // The line is long enough to make the code wider than the 390-point window.
  const std::string line = "    return mid   # found it, the index of the element we looked for";
  struct Case {
    const char* name;
    Message::Role role;
    std::string text;
  };
  // A fenced block in an answer and an indented block in a question must both keep their lines and
  // scroll.
  const Case cases[] = {
      {"fenced answer", Message::Role::model, "```python\nif xs[mid] == x:\n" + line + "\n```"},
      {"indented question", Message::Role::user, "Why?\n\n    if xs[mid] == x:\n    " + line},
  };
  for (const Case& c : cases) {
    ui::ViewGraph graph(view(makeMessage(c.role, c.text)));
    settle();
    const ui::Node* code = findTextContaining(graph, "return mid");
    ASSERT_TRUE(code && ui::contentOf<ui::TextContent>(*code).textLayout) << c.name;
    // Two lines, with "# found it" on the second, show that the long line was not wrapped.
    EXPECT_EQ(ui::contentOf<ui::TextContent>(*code).textLayout->lines().size(), 2u) << c.name;
    EXPECT_EQ(ui::contentOf<ui::TextContent>(*code).textLayout->lineIndexAt(
                  ui::contentOf<ui::TextContent>(*code).text.find("# found it")),
              1u)
        << c.name;
    EXPECT_GT(code->frame.width(), 390) << c.name << ": wider than the window";
    // The block stays inside the row; its code slides under it.
    const ui::Node* block = ui::ancestorOfType(*code, "ScrollView");
    ASSERT_TRUE(block) << c.name;
    EXPECT_LE(block->frame.maxX(), 390 - 15) << c.name;
    const double before = code->frame.minX();
    // A 120-point horizontal wheel over the block must be taken. After updateIfNeeded, the code
    // node is looked up again and must sit exactly 120 points further left.
    ASSERT_TRUE(graph.scrollWheel({block->frame.midX(), block->frame.midY()}, 120, 0)) << c.name;
    graph.updateIfNeeded();
    const ui::Node* moved = findTextContaining(graph, "return mid");
    ASSERT_TRUE(moved) << c.name;
    EXPECT_DOUBLE_EQ(moved->frame.minX(), before - 120) << c.name;
  }
}

TEST_F(MessageViewTest, LinkTapsOpenWebAndMailLinksOnly) {
  auto opener = std::make_shared<RecordingURLOpener>();
  // The application's URL opener is replaced with one that records each URL it is asked to open.
  UIApplication::shared().setURLOpener(opener);
  const std::string text = "[site](https://example.com/a) and [bad](javascript:alert(1))";
  ui::ViewGraph graph(view(makeMessage(Message::Role::model, text)));
  settle();
  const ui::Node& node = *findTextContaining(graph, "site");
  ui::TouchDriver touches(graph);
  for (const char* word : {"site", "bad"}) {
    // Each link is tapped at the middle of the selection rect of its first two characters. That
    // rect is offset by textOrigin into graph coordinates.
    const std::size_t start = ui::contentOf<ui::TextContent>(node).text.find(word);
    const Rect r =
        ui::contentOf<ui::TextContent>(node).textLayout->selectionRects(start, start + 2).front();
    touches.tap(Point{ui::contentOf<ui::TextContent>(node).textOrigin.x + r.midX(),
                      ui::contentOf<ui::TextContent>(node).textOrigin.y + r.midY()});
  }
  // Both links are tapped, but only the https link reaches the opener; the javascript: link opens
  // nothing.
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(opener->opened[0].absoluteString(), "https://example.com/a");
}

}  // namespace
}  // namespace tz::testing
