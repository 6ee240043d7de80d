#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/messages/message_view.h"
#include "graphics/utf8.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"

namespace tz::testing {
namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Answers no model should send still lay out and draw with their text shown.
TEST_F(RenderTest, HostileMarkdownRendersWithoutCrashing) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // a piece of text that must be on screen
  };
  const std::vector<Case> cases = {
      {"nested lists", repeated("- ", 10000) + "deep", "deep"},
      {"nested quotes", repeated(">", 10000) + " deep", "deep"},
      {"megabyte code block",
       "```\n" + repeated("int x = 1; // padding text for a long line\n", 24000) + "```",
       "int x = 1;"},
      {"invalid UTF-8", std::string("caf\xc3 \xff\xfe **bold** \xe2\x82"), "bold"},
      {"raw HTML", "<script>alert(1)</script> and <b>tag</b>", "<script>"},
      {"image", "![a diagram](http://example.com/x.png)", "a diagram"},
  };
  for (const Case& c : cases) {
    ui::ViewGraph graph(
        MessageView{makeMessage(Message::Role::model, c.text), Chat::Source::chat(), false, {}},
        {390, 844}, {});
    settle();
    const ui::Node* shown = findTextContaining(graph, c.shown);
    ASSERT_NE(shown, nullptr) << c.name;
    EXPECT_TRUE(utf8::isValid(ui::contentOf<ui::TextContent>(*shown).text)) << c.name;
    // Deep nesting keeps the text within the screen.
    EXPECT_LT(shown->frame.minX(), 390 / 2) << c.name;
    const Image image = renderGraphToImage(graph, 1);
    EXPECT_GT(darkPixels(image, Rect(0, 0, 390, 844)), 0) << c.name;
  }
}

}  // namespace
}  // namespace tz::testing
