#include <gtest/gtest.h>

#include "view_model_fixture.h"

namespace tz::testing {
namespace {

Json textContent(const std::string& role, const std::string& text) {
  return {{"role", role}, {"parts", Json::array({{{"text", text}}})}};
}

const std::string kServerError =
    R"({"error":{"code":500,"message":"Internal error.","status":"INTERNAL"}})";

class ChatViewModelOperationsTest : public ChatViewModelTest {
 protected:
  // A home chat holding one exchange, saved as the app would have saved it.
  Chat savedHomeChat(const std::string& question = "Name a colour.",
                     const std::string& answerText = "Blue.") {
    Chat chat = homeChat();
    chat.messages.push_back(userMessage(question));
    chat.messages.push_back(modelMessage(answerText));
    chat.updateMetaMessage();
    history->save(chat);
    settle();
    return chat;
  }

  Chat savedChatFile(const Chat& chat) const { return readJson(chatFile(chat.id())).get<Chat>(); }

  std::size_t reportsNamed(const std::string& domain) const {
    std::size_t count = 0;
    for (const auto& error : reports.errors()) count += error.domain() == domain;
    return count;
  }
};

TEST_F(ChatViewModelOperationsTest, RetryAsksAgainForExactlyTheFailedMessage) {
  server.enqueue(FakeResponse::json(500, kServerError));
  server.enqueue(answer("Blue."));
  Chat chat = homeChat();
  auto viewModel = makeViewModel(chat);

  viewModel->send("Name a colour.", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  ASSERT_TRUE(viewModel->state.value().isError());

  auto failed = viewModel->state.value();
  std::vector<ChatViewModelState> states;
  auto subscription =
      viewModel->state.publisher().sink([&](const ChatViewModelState& s) { states.push_back(s); });
  viewModel->retry();
  // The error stays until the new request starts on the next turn.
  EXPECT_EQ(viewModel->state.value(), failed);
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(states, (std::vector<ChatViewModelState>{failed, ChatViewModelState::pending(),
                                                     ChatViewModelState::normal()}));

  auto bodies = requestBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["contents"], bodies[0]["contents"]);
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "Name a colour.", "Blue."}));
  EXPECT_EQ(textsOf(savedChatFile(chat).messages),
            (std::vector<std::string>{"Hi", "Hi! How can I help you?", "Name a colour.", "Blue."}));
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"Message Sent", "Message Response Error",
                                                    "Message Response Generated"}));
}

TEST_F(ChatViewModelOperationsTest, ASendAfterAFailureLeavesTheFailedMessageUnsentAndUnsaved) {
  server.enqueue(FakeResponse::json(500, kServerError));
  server.enqueue(answer("Red."));
  Chat chat = homeChat();
  auto viewModel = makeViewModel(chat);

  viewModel->send("Name a colour.", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  viewModel->send("Another one?", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(requestBodies()[1]["contents"],
            Json::array({textContent("user", "Hi"), textContent("model", "Hi! How can I help you?"),
                         textContent("user", "Another one?")}));
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "Name a colour.", "Another one?",
                                      "Red."}));
  EXPECT_EQ(textsOf(savedChatFile(chat).messages),
            (std::vector<std::string>{"Hi", "Hi! How can I help you?", "Another one?", "Red."}));
}

TEST_F(ChatViewModelOperationsTest, RegenerateReplacesTheLastAnswer) {
  Chat chat = savedHomeChat();
  server.enqueue(answer("Green."));
  auto viewModel = makeViewModel(chat);

  viewModel->regenerate();
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "Name a colour."}));
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(requestBodies()[0]["contents"],
            Json::array({textContent("user", "Hi"), textContent("model", "Hi! How can I help you?"),
                         textContent("user", "Name a colour.")}));
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "Name a colour.", "Green."}));
  EXPECT_EQ(
      textsOf(viewModel->chat().messages),
      (std::vector<std::string>{"Hi", "Hi! How can I help you?", "Name a colour.", "Green."}));
  EXPECT_EQ(viewModel->chat().messages[2], chat.messages[2]) << "the same request message";
  EXPECT_EQ(Json(savedChatFile(chat)), Json(viewModel->chat()));
}

// A regenerate that fails or is stopped keeps the previous exchange: leaving
// the screen then saves the chat with its old answer instead of deleting it.
TEST_F(ChatViewModelOperationsTest, AFailedOrStoppedRegenerateLosesNothing) {
  struct Case {
    const char* name;
    FakeResponse response;
    bool stop;
  };
  const Case cases[] = {
      {"server error", FakeResponse::json(500, kServerError), false},
      {"stopped by the user", FakeResponse::stalled(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chat chat = savedHomeChat();
    server.enqueue(c.response);
    auto viewModel = makeViewModel(chat);

    viewModel->regenerate();
    if (c.stop) {
      ASSERT_TRUE(drainUntil([&] { return viewModel->state.value().isPending(); }));
      viewModel->stop();
    }
    ASSERT_TRUE(finishGeneration(*viewModel));
    EXPECT_EQ(viewModel->state.value().isError(), !c.stop);
    // A failure offers to retry the question; a stop shows the old answer again.
    const std::vector<std::string> shown =
        c.stop ? std::vector<std::string>{"Hi! How can I help you?", "Name a colour.", "Blue."}
               : std::vector<std::string>{"Hi! How can I help you?", "Name a colour."};
    EXPECT_EQ(textsOf(viewModel->messages.value()), shown);
    EXPECT_EQ(Json(viewModel->chat()), Json(chat))
        << "the saved conversation still holds the old answer";

    // The chat screen saves its chat when it goes away.
    history->saveOrDiscard(viewModel->chat(), true);
    settle();
    ASSERT_TRUE(std::filesystem::exists(chatFile(chat.id())));
    EXPECT_EQ(Json(savedChatFile(chat)), Json(chat));
    bool listed = false;
    for (const auto& meta : history->metas().value()) listed = listed || meta.id == chat.id();
    EXPECT_TRUE(listed);
  }
}

// After a regenerate that was stopped, or failed and was followed by another
// question, the old answer is shown, sent as context and saved alike, and a
// restart shows the same conversation.
TEST_F(ChatViewModelOperationsTest, ShownSentAndSavedAgreeAfterAnUnfinishedRegenerate) {
  struct Case {
    const char* name;
    FakeResponse response;
    bool stop;
  };
  const Case cases[] = {
      {"stopped by the user", FakeResponse::stalled(), true},
      {"server error", FakeResponse::json(500, kServerError), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t earlier = server.requests().size();
    Chat chat = savedHomeChat();
    server.enqueue(c.response);
    server.enqueue(answer("Red."));
    auto viewModel = makeViewModel(chat);

    viewModel->regenerate();
    if (c.stop) {
      ASSERT_TRUE(drainUntil([&] { return server.requests().size() == earlier + 1; }));
      viewModel->stop();
    }
    ASSERT_TRUE(finishGeneration(*viewModel));
    viewModel->send("Another one?", std::nullopt);
    ASSERT_TRUE(finishGeneration(*viewModel));
    history->saveOrDiscard(viewModel->chat(), true);
    settle();

    const std::vector<std::string> conversation = {"Hi! How can I help you?", "Name a colour.",
                                                   "Blue.", "Another one?", "Red."};
    EXPECT_EQ(textsOf(viewModel->messages.value()), conversation) << "shown";
    const auto bodies = requestBodies();
    ASSERT_EQ(bodies.size(), earlier + 2);
    EXPECT_EQ(
        bodies.back()["contents"],
        Json::array({textContent("user", "Hi"), textContent("model", "Hi! How can I help you?"),
                     textContent("user", "Name a colour."), textContent("model", "Blue."),
                     textContent("user", "Another one?")}))
        << "sent";
    EXPECT_EQ(textsOf(savedChatFile(chat).visibleMessages()), conversation) << "saved";
    EXPECT_EQ(textsOf(makeViewModel(savedChatFile(chat))->messages.value()), conversation)
        << "shown after a restart";
  }
}

TEST_F(ChatViewModelOperationsTest, RetryAfterAFailedRegenerateStillReplacesTheOldAnswer) {
  Chat chat = savedHomeChat();
  server.enqueue(FakeResponse::json(500, kServerError));
  server.enqueue(answer("Green."));
  auto viewModel = makeViewModel(chat);

  viewModel->regenerate();
  ASSERT_TRUE(finishGeneration(*viewModel));
  viewModel->retry();
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(requestBodies()[1]["contents"], requestBodies()[0]["contents"]);
  EXPECT_EQ(
      textsOf(savedChatFile(chat).messages),
      (std::vector<std::string>{"Hi", "Hi! How can I help you?", "Name a colour.", "Green."}));
}

TEST_F(ChatViewModelOperationsTest, ResendLastUserAnswersAChatMadeByAScan) {
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  chat.meta.source = Chat::Source::scan(ScanMode::objectDetector);
  chat.messages.push_back(userMessage("What is it?"));
  server.enqueue(answer("A lamp."));
  auto viewModel = makeViewModel(chat);

  EXPECT_TRUE(viewModel->resendLastUser());
  EXPECT_TRUE(viewModel->conversation().empty()) << "the message awaits its answer";
  EXPECT_EQ(textsOf(viewModel->messages.value()), (std::vector<std::string>{"What is it?"}));
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(requestBodies()[0]["contents"], Json::array({textContent("user", "What is it?")}));
  EXPECT_EQ(textsOf(viewModel->chat().messages),
            (std::vector<std::string>{"What is it?", "A lamp."}));
  EXPECT_EQ(Json(savedChatFile(chat)), Json(viewModel->chat()));
  EXPECT_EQ(viewModel->chat().meta.message, chat.messages[0]) << "the preview is set";
}

TEST_F(ChatViewModelOperationsTest, ScanChatWhoseAnswerFailedLeavesNoTraceWhenTheScreenGoes) {
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  chat.meta.source = Chat::Source::scan(ScanMode::objectDetector);
  chat.messages.push_back(userMessage("What is it?"));
  server.enqueue(FakeResponse::json(500, kServerError));
  auto viewModel = makeViewModel(chat);

  viewModel->resendLastUser();
  ASSERT_TRUE(finishGeneration(*viewModel));
  history->saveOrDiscard(viewModel->chat(), true);
  settle();

  EXPECT_FALSE(std::filesystem::exists(chatFile(chat.id())));
  EXPECT_TRUE(history->metas().value().empty());
}

TEST_F(ChatViewModelOperationsTest, OperationsWhosePreconditionFailsReportAndChangeNothing) {
  Chat answered = savedHomeChat();
  Chat scan = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  scan.messages.push_back(userMessage("What is it?"));

  auto answeredModel = makeViewModel(answered);
  answeredModel->retry();
  EXPECT_FALSE(answeredModel->resendLastUser());
  auto scanModel = makeViewModel(scan);
  scanModel->regenerate();
  MainQueue::shared().runUntilIdle();

  EXPECT_EQ(reportsNamed("[Assertion]: Last History Message Is Not User Generated"), 1u);
  EXPECT_EQ(reportsNamed("[Assertion]: Last Message Is Not Model Generated"), 1u);
  EXPECT_FALSE(answeredModel->task().has_value());
  EXPECT_FALSE(scanModel->task().has_value());
  EXPECT_EQ(answeredModel->messages.value(), answered.visibleMessages());
  EXPECT_EQ(scanModel->messages.value(), scan.visibleMessages());
  EXPECT_EQ(Json(scanModel->chat()), Json(scan));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ChatViewModelOperationsTest, OnlyTheLastAnswerAfterAUserMessageIsRegeneratable) {
  Chat chat = homeChat();
  chat.messages.push_back(userMessage("Q"));
  chat.messages.push_back(modelMessage("A1"));
  auto viewModel = makeViewModel(chat);
  const auto& greeting = Message::greeting();
  Message answer = chat.messages[3];
  Message lookAlike = answer;
  lookAlike.id = UUID::random().uuidString();

  struct Case {
    const char* name;
    std::vector<Message> shown;
    Message message;
    bool expected;
  };
  Message secondAnswer = modelMessage("A2");
  const Case cases[] = {
      {"greeting of a new home chat", {greeting}, greeting, false},
      {"last answer after the question", {greeting, chat.messages[2], answer}, answer, true},
      {"the question itself", {greeting, chat.messages[2], answer}, chat.messages[2], false},
      {"an answer that is not the last shown",
       {greeting, chat.messages[2], answer, userMessage("more")},
       answer,
       false},
      {"same text, other id", {greeting, chat.messages[2], answer}, lookAlike, false},
      {"an answer after another answer",
       {greeting, chat.messages[2], answer, secondAnswer},
       secondAnswer,
       false},
      {"an answer after the greeting", {greeting, answer}, answer, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewModel->messages = c.shown;
    EXPECT_EQ(viewModel->isRegeneratable(c.message), c.expected);
  }
}

TEST_F(ChatViewModelOperationsTest, SetChatCancelsTheRunningGenerationAndShowsTheNewChat) {
  auto gate = std::make_shared<Gate>();
  server.setHandler([gate](const RecordedRequest& request) {
    if (request.body.find("Still there?") != std::string::npos) return FakeResponse::stalled();
    gate->wait();
    return answer("A lamp.");
  });
  Chat first = homeChat();
  auto viewModel = makeViewModel(first);
  viewModel->send("Still there?", std::nullopt);
  ASSERT_TRUE(drainUntil([&] { return server.requests().size() == 1; }));
  Task old = *viewModel->task();

  Chat scan = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  scan.messages.push_back(userMessage("What is it?"));
  EXPECT_TRUE(viewModel->setChat(scan));
  EXPECT_TRUE(old.isCancelled());
  EXPECT_TRUE(server.waitForStalledDisconnect(std::chrono::milliseconds(100)));
  EXPECT_EQ(textsOf(viewModel->messages.value()), (std::vector<std::string>{"What is it?"}));
  ASSERT_TRUE(drainUntil([&] { return old.isFinished(); }));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::pending()) << "the scan's answer runs";
  gate->open();
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(textsOf(viewModel->chat().messages),
            (std::vector<std::string>{"What is it?", "A lamp."}));
  EXPECT_EQ(errorDescriptions().size(), 1u) << "the cancelled request is still reported";
  EXPECT_FALSE(std::filesystem::exists(chatFile(first.id())));
}

TEST_F(ChatViewModelOperationsTest, AnAnswerForAReplacedChatDoesNotEnterTheNewOne) {
  server.enqueue(answer("For the old chat."));
  Chat first = homeChat();
  auto viewModel = makeViewModel(first);
  viewModel->send("Question of the old chat", std::nullopt);
  MainQueue::shared().runUntilIdle();
  Task old = *viewModel->task();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!old.isFinished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(old.isFinished());

  Chat fresh = homeChat();
  EXPECT_FALSE(viewModel->setChat(fresh));
  MainQueue::shared().runUntilIdle();
  settle();

  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(Json(viewModel->chat()), Json(fresh));
  EXPECT_EQ(viewModel->messages.value(), fresh.visibleMessages());
  EXPECT_FALSE(std::filesystem::exists(chatFile(fresh.id())));
}

TEST_F(ChatViewModelOperationsTest, TextThatIsNotUtf8IsRepairedWhereItEntersAndTheChatIsSaved) {
  auto viewModel = makeViewModel(homeChat());
  server.enqueue(answer("Noted"));
  viewModel->send("dictated \xF0\x9F\x98 and pasted \xFF", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();
  const std::string repaired =
      "dictated \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD and pasted \xEF\xBF\xBD";
  EXPECT_EQ(textsOf(viewModel->messages.value())[1], repaired);
  ASSERT_EQ(requestBodies().size(), 1u);
  EXPECT_NE(requestBodies()[0].dump().find("pasted \xEF\xBF\xBD"), std::string::npos);
  const Json saved = readJson(chatFile(viewModel->chat().id()));
  EXPECT_EQ(saved["meta"]["message"]["text"], repaired);

  // A chat handed over with such text (a scan, an older file) is repaired too.
  Chat chat = homeChat();
  chat.messages.push_back(userMessage("photo \xC0\xAF"));
  viewModel->setChat(chat);
  EXPECT_EQ(viewModel->messages.value().back().text, "photo \xEF\xBF\xBD\xEF\xBF\xBD");
  viewModel->stop();
  ASSERT_TRUE(finishGeneration(*viewModel));
}

}  // namespace
}  // namespace tz::testing
