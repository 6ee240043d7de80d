// What a change in the chat screen rebuilds: the rows of the messages that
// changed, however long the history.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "chat_screen_fixture.h"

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
