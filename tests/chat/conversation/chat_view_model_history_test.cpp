/*
 * Checks, through the fixture's fake server and store, that a chat answered by a ChatViewModel is
 * written to its chat file and to the metas list. It also checks that the chat reads back
 * unchanged from a new ChatHistory over the same root, and that it is still saved when the view
 * model is released before the answer arrives. Tests wait for asynchronous work with drainUntil,
 * runUntilIdle and settle before reading files.
 */
#include <gtest/gtest.h>

#include "view_model_fixture.h"

namespace tz::testing {
namespace {

class ChatViewModelHistoryTest : public ChatViewModelTest {
 protected:
  Chat loadHomeChat(ChatHistory& history) {
    std::optional<Chat> loaded;
    history.homeChat([&](Chat chat) { loaded = std::move(chat); });
    // Waits with drainUntil for the callback. If it never runs, the failure is recorded and an
    // empty Chat is returned so the test can go on.
    EXPECT_TRUE(drainUntil([&] { return loaded.has_value(); }));
    return loaded.value_or(Chat{});
  }
};

TEST_F(ChatViewModelHistoryTest, AnAnsweredHomeChatIsSavedAndReopensAfterARestart) {
  server.enqueue(answer("Paris."));
  Chat home = loadHomeChat(*history);
  auto viewModel = makeViewModel(Chat::empty([] { return Date(); }));
  EXPECT_FALSE(viewModel->setChat(home));

  viewModel->send("Capital of France?", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  // This is read before settle, so the saved modifiedDate must be the moment of the answer, not of
  // the later save.
  double answeredAt = clock;
  settle();

  // The chat file holds the exchange, the metas file lists the chat.
  Chat saved = readJson(chatFile(home.id())).get<Chat>();
  EXPECT_EQ(textsOf(saved.messages), (std::vector<std::string>{"Hi", "Hi! How can I help you?",
                                                               "Capital of France?", "Paris."}));
  EXPECT_EQ(saved.meta.modifiedDate, Date::fromReferenceDate(answeredAt));
  ASSERT_TRUE(saved.meta.message.has_value());
  EXPECT_EQ(saved.meta.message->text, "Capital of France?");
  Json metas = readJson(metasFile());
  ASSERT_TRUE(metas.is_array());
  ASSERT_EQ(metas.size(), 1u);
  EXPECT_EQ(metas[0].get<Chat::Meta>(), saved.meta);
  EXPECT_TRUE(history->hasOnlyHomeChat());

  // A new store over the same data root, as after a restart.
  viewModel.reset();
  history = startHistory();
  Chat reopened = loadHomeChat(*history);
  EXPECT_EQ(Json(reopened), Json(saved));
  auto again = makeViewModel(Chat::empty([] { return Date(); }));
  EXPECT_FALSE(again->setChat(reopened)) << "nothing left to answer";
  // The view model lists three texts where the file holds four, because the opening "Hi" is not
  // shown.
  EXPECT_EQ(textsOf(again->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "Capital of France?", "Paris."}));
  EXPECT_TRUE(again->isRegeneratable(again->messages.value().back()));
  settle();
  EXPECT_EQ(history->metas().value(), std::vector<Chat::Meta>{saved.meta});
}

TEST_F(ChatViewModelHistoryTest, AnAnswerArrivingAfterTheScreenWentIsStillSaved) {
  server.enqueue(answer("Later."));
  Chat home = homeChat();
  auto viewModel = makeViewModel(home);
  viewModel->send("Are you there?", std::nullopt);
  MainQueue::shared().runUntilIdle();
  // The task is copied before the view model goes, so the test can still wait on it.
  Task task = *viewModel->task();
  std::weak_ptr<ChatViewModel> weak = viewModel;
  viewModel.reset();  // the screen is gone; the running task keeps its model

  ASSERT_TRUE(drainUntil([&] { return task.isFinished(); }));
  MainQueue::shared().runUntilIdle();
  settle();

  EXPECT_EQ(
      textsOf(readJson(chatFile(home.id())).get<Chat>().messages),
      (std::vector<std::string>{"Hi", "Hi! How can I help you?", "Are you there?", "Later."}));
  EXPECT_TRUE(weak.expired()) << "released once the answer is handled";
}

}  // namespace
}  // namespace tz::testing
