// What a change in the chat screen rebuilds: the rows of the messages that
// changed, however long the history.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "chat_screen_fixture.h"
#include "graphics/text_layout.h"

namespace tz::testing {
namespace {

class ChatUpdateCostTest : public ChatScreenTest {
 protected:
  std::vector<const ui::Node*> messageRows() const {
    return ui::findAllNodes(*graph,
                            [](const ui::Node& node) { return node.typeName == "MessageView"; });
  }

  struct Rebuilt {
    std::size_t shown = 0;    // message rows built after the change
    std::size_t rebuilt = 0;  // of them, made anew
  };

  // Shows a chat of `exchanges` questions and answers at its end, makes the
  // change and counts the message rows built anew for it.
  Rebuilt rebuiltRows(int exchanges, const std::function<void(ChatViewModel&)>& change) {
    auto model = makeViewModel(longChat(exchanges));
    showChat(model);
    EXPECT_TRUE(atEnd());
    // The nodes before the change stay alive, so that no new node can take
    // the address of an old one.
    const std::vector<ui::NodePtr> before = graph->layers();
    std::unordered_set<const ui::Node*> old;
    for (const ui::Node* node : messageRows()) old.insert(node);
    change(*model);
    MainQueue::shared().runUntilIdle();
    Rebuilt result;
    for (const ui::Node* node : messageRows()) {
      ++result.shown;
      result.rebuilt += old.count(node) == 0;
    }
    return result;
  }
};

std::vector<Message> appended(const ChatViewModel& model, Message message) {
  std::vector<Message> messages = model.messages.value();
  messages.push_back(std::move(message));
  return messages;
}

std::vector<Message> lastTextGrown(const ChatViewModel& model) {
  std::vector<Message> messages = model.messages.value();
  messages.back().text += " and a few more words at the end of the answer";
  return messages;
}

TEST_F(ChatUpdateCostTest, AChangeRebuildsOnlyTheRowsOfTheMessagesItChanged) {
  struct Case {
    const char* name;
    std::function<void(ChatViewModel&)> change;
    std::size_t rebuilt;
  };
  const std::vector<Case> cases = {
      {"typing bubble", [](ChatViewModel& m) { m.state.set(ChatViewModelState::pending()); }, 0},
      // The new question and answer, and the answer before them, which no
      // longer offers to regenerate.
      {"exchange appended",
       [](ChatViewModel& m) {
         m.messages.set(appended(m, userMessage("One more question")));
         m.messages.set(appended(m, modelMessage("One more answer")));
       },
       3},
      {"growing answer", [](ChatViewModel& m) { m.messages.set(lastTextGrown(m)); }, 1},
  };
  for (const Case& c : cases) {
    for (int exchanges : {10, 200}) {
      const Rebuilt rows = rebuiltRows(exchanges, c.change);
      EXPECT_GT(rows.shown, c.rebuilt + 2) << c.name << ", " << exchanges;
      EXPECT_EQ(rows.rebuilt, c.rebuilt) << c.name << ", " << exchanges;
      graph.reset();
      MainQueue::shared().runUntilIdle();
    }
  }
}

// The screen reads the shown messages at each change: they are the list the
// view model was given, not a copy of it, however long the history.
TEST_F(ChatUpdateCostTest, TheScreenSharesTheShownMessagesInsteadOfCopyingThem) {
  auto model = makeViewModel(longChat(200));
  showChat(model);
  std::vector<Message> grown = lastTextGrown(*model);
  const char* text = grown.back().text.data();
  model->messages.set(std::move(grown));
  MainQueue::shared().runUntilIdle();
  const std::shared_ptr<const std::vector<Message>> shown = model->sharedMessages();
  EXPECT_EQ(shown->back().text.data(), text);
  EXPECT_EQ(model->sharedMessages().get(), shown.get()) << "the same list until a change";
}

// A table as models answer them: `rows` rows of four cells.
std::string table(int rows) {
  std::string text = "| # | Name | Value | Note |\n|---|---|---|---|\n";
  for (int i = 0; i < rows; ++i) {
    text += "| " + std::to_string(i) + " | item " + std::to_string(i) + " | " +
            std::to_string(i * 3) + " | a note for row " + std::to_string(i) + " |\n";
  }
  return text;
}

// Keys typed beside a long table answer (the send button appearing with the
// first) lay out and place no cell of it: they ask the layout cache and the
// layout pass for as much as beside a one-line answer, and the cells shown
// keep their nodes where they were.
TEST_F(ChatUpdateCostTest, KeysTypedBesideALongTableLayOutAndPlaceNoCell) {
  struct Typed {
    std::uint64_t lookups = 0;  // layouts asked for
    std::uint64_t placed = 0;   // nodes laid out
    std::size_t cells = 0;      // cells shown
    std::size_t kept = 0;       // of them, the same nodes in the same frames
  };
  const auto typeBeside = [this](const std::string& answer) {
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    chat.messages.push_back(userMessage("A table, please"));
    chat.messages.push_back(modelMessage(answer));
    chat.updateMetaMessage();
    showChat(makeViewModel(chat));
    ui::TouchDriver(*graph).tap(*ui::findType(*graph, "TextEditor"));
    MainQueue::shared().advance(1);
    const auto cells = [this] {
      return ui::findAllNodes(
          *graph, [](const ui::Node& node) { return ui::textOf(node).rfind("item ", 0) == 0; });
    };
    const std::vector<ui::NodePtr> alive = graph->layers();
    std::map<const ui::Node*, Rect> before;
    for (const ui::Node* cell : cells()) before[cell] = cell->frame;
    Typed typed;
    const std::uint64_t lookups = TextLayout::layoutsAskedFor();
    const std::uint64_t placed = ui::nodesPlaced();
    for (const KeyEvent& key : {KeyEvent{KeyCode::character, "a"},
                                KeyEvent{KeyCode::character, "b"}, KeyEvent{KeyCode::left, ""}}) {
      graph->keyPressed(key);
      MainQueue::shared().runUntilIdle();
    }
    typed.lookups = TextLayout::layoutsAskedFor() - lookups;
    typed.placed = ui::nodesPlaced() - placed;
    EXPECT_EQ(typedText(), "ab");
    for (const ui::Node* cell : cells()) {
      ++typed.cells;
      const auto found = before.find(cell);
      typed.kept += found != before.end() && found->second == cell->frame;
    }
    graph.reset();
    MainQueue::shared().runUntilIdle();
    return typed;
  };
  const Typed beside = typeBeside(table(1000));
  const Typed alone = typeBeside("A short answer.");
  EXPECT_GT(beside.cells, 20u);
  EXPECT_LT(beside.cells, 200u) << "only the rows near the screen are built";
  EXPECT_EQ(beside.kept, beside.cells);
  EXPECT_EQ(beside.lookups, alone.lookups);
  EXPECT_EQ(beside.placed, alone.placed);
}

TEST_F(ChatUpdateCostTest, AGrowingAnswerMarksOnlyItsOwnRowForDrawing) {
  auto model = makeViewModel(longChat(20));
  showChat(model);
  model->messages.set(lastTextGrown(*model));
  MainQueue::shared().runUntilIdle();
  const ui::GraphDamage& damage = graph->lastDamage();
  ASSERT_FALSE(damage.everything);
  ASSERT_FALSE(damage.areas.empty());
  const Rect row = messageRows().back()->frame.insetBy(-2, -2);
  for (const Rect& area : damage.areas) EXPECT_TRUE(row.contains(area));
}

}  // namespace
}  // namespace tz::testing
