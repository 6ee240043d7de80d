#include <gtest/gtest.h>

#include "view_model_fixture.h"

namespace tz::testing {
namespace {

const char* kQuestion = "What is 2+2?";

struct OutcomeCase {
  const char* name;
  FakeResponse response;
  // Nothing: the answer is shown and saved.
  std::optional<ChatViewModelState> failedState;
  // The answer shown, or the "Description" of the error event.
  std::string text;
  double timeoutSeconds = 30;
};

std::string serviceError(int code, const std::string& status, const std::string& message) {
  return Json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump();
}

using ChatViewModelOutcomeTest = ChatViewModelTest;

// One question to a new home chat, for each way the service can answer.
TEST_F(ChatViewModelOutcomeTest, EachAnswerOfTheServiceGivesItsStateEventAndSave) {
  const std::string wrong = "Something went wrong.";
  const OutcomeCase cases[] = {
      {"answer", answer("2+2 is 4."), std::nullopt, "2+2 is 4."},
      {"answer in several parts", FakeResponse::json(200, answerBody({"2+2 ", "is 4."})),
       std::nullopt, "2+2 is 4."},
      {"answer cut at the length limit keeps its text",
       FakeResponse::json(200, answerBody({"2+2 is"}, "MAX_TOKENS")), std::nullopt, "2+2 is"},
      {"blocked with feedback",
       FakeResponse::json(200, R"({"promptFeedback":{"blockReason":"SAFETY"}})"),
       ChatViewModelState::error("Response was blocked due to: SAFETY"), "prompt blocked"},
      {"blocked without feedback", FakeResponse::json(200, R"({"candidates":[]})"),
       ChatViewModelState::error("Response was blocked due to: Unknown"), "prompt blocked"},
      {"stopped early", FakeResponse::json(200, answerBody({"2+"}, "SAFETY")),
       ChatViewModelState::error("Response stopped early due to: SAFETY"),
       "response stopped early"},
      {"length limit without text", FakeResponse::json(200, answerBody({}, "MAX_TOKENS")),
       ChatViewModelState::error("Response stopped early due to: MAX_TOKENS"),
       "response stopped early"},
      {"no text", FakeResponse::json(200, answerBody({}, "STOP")), ChatViewModelState::error(wrong),
       "Error Domain=Tezmo.ChatViewModel.ChatError Code=0 \"The answer could not be made.\""},
      {"HTTP 400",
       FakeResponse::json(
           400, serviceError(400, "INVALID_ARGUMENT", "Request contains an invalid argument.")),
       ChatViewModelState::error("The model service answered with HTTP 400 INVALID_ARGUMENT: "
                                 "Request contains an invalid argument."),
       "Error Domain=GenerativeModelService Code=400 \"The model service answered with HTTP 400 "
       "INVALID_ARGUMENT: Request contains an invalid argument.\""},
      {"HTTP 429",
       FakeResponse::json(429, serviceError(429, "RESOURCE_EXHAUSTED", "Quota exceeded.")),
       ChatViewModelState::error(
           "The model service answered with HTTP 429 RESOURCE_EXHAUSTED: Quota exceeded."),
       "Error Domain=GenerativeModelService Code=429 \"The model service answered with HTTP 429 "
       "RESOURCE_EXHAUSTED: Quota exceeded.\""},
      {"HTTP 500",
       FakeResponse::json(500, serviceError(500, "INTERNAL", "An internal error has occurred.")),
       ChatViewModelState::error(
           "The model service answered with HTTP 500 INTERNAL: An internal error has occurred."),
       "Error Domain=GenerativeModelService Code=500 \"The model service answered with HTTP 500 "
       "INTERNAL: An internal error has occurred.\""},
      {"body that is not JSON", FakeResponse{200, {{"Content-Type", "text/html"}}, "<html>", false},
       ChatViewModelState::error("The answer of the model service could not be read."),
       "Error Domain=GenerativeModelService Code=-2 \"The answer of the model service could not "
       "be read.\""},
      {"server stalls past the time-out", FakeResponse::stalled(),
       ChatViewModelState::error("The request timed out."),
       "Error Domain=URLErrorDomain Code=-1001 \"The request timed out.\"", 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    analytics = std::make_shared<HistoryAnalytics>(
        std::make_shared<UserDefaults>(root / "analytics-defaults.json"));
    reviewRequests = 0;
    timeoutSeconds = c.timeoutSeconds;
    server.enqueue(c.response);
    Chat chat = homeChat();
    auto viewModel = makeViewModel(chat);
    std::vector<ChatViewModelState> states;
    auto subscription = viewModel->state.publisher().sink(
        [&](const ChatViewModelState& s) { states.push_back(s); });

    viewModel->send(kQuestion, std::nullopt);
    EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal()) << "until the next turn";
    ASSERT_TRUE(finishGeneration(*viewModel));
    settle();

    auto shown = textsOf(viewModel->messages.value());
    if (!c.failedState) {
      EXPECT_EQ(states, (std::vector<ChatViewModelState>{ChatViewModelState::normal(),
                                                         ChatViewModelState::pending(),
                                                         ChatViewModelState::normal()}));
      EXPECT_EQ(shown, (std::vector<std::string>{"Hi! How can I help you?", kQuestion, c.text}));
      EXPECT_EQ(eventNames(),
                (std::vector<std::string>{"Message Sent", "Message Response Generated"}));
      EXPECT_EQ(reviewRequests, 1);
      ASSERT_EQ(viewModel->chat().messages.size(), 4u);
      EXPECT_EQ(viewModel->chat().messages[2].text, kQuestion);
      EXPECT_EQ(viewModel->chat().messages[3].text, c.text);
      ASSERT_TRUE(std::filesystem::exists(chatFile(chat.id())));
      EXPECT_EQ(readJson(chatFile(chat.id())), Json(viewModel->chat()));
    } else {
      EXPECT_EQ(states,
                (std::vector<ChatViewModelState>{ChatViewModelState::normal(),
                                                 ChatViewModelState::pending(), *c.failedState}));
      EXPECT_EQ(shown, (std::vector<std::string>{"Hi! How can I help you?", kQuestion}));
      EXPECT_EQ(eventNames(), (std::vector<std::string>{"Message Sent", "Message Response Error"}));
      EXPECT_EQ(errorDescriptions(), (std::vector<std::string>{c.text}));
      EXPECT_EQ(reviewRequests, 0);
      EXPECT_EQ(viewModel->chat().messages, Message::openingMessages());
      EXPECT_FALSE(std::filesystem::exists(chatFile(chat.id())));
    }
    std::filesystem::remove_all(documents("chat"));
  }
}

TEST_F(ChatViewModelOutcomeTest, StopWhileTheServerStallsAbortsTheTransferAtOnce) {
  server.enqueue(FakeResponse::stalled());
  auto viewModel = makeViewModel(homeChat());

  viewModel->send(kQuestion, std::nullopt);
  ASSERT_TRUE(drainUntil([&] { return server.requests().size() == 1; }));
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::pending());

  viewModel->stop();
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_TRUE(server.waitForStalledDisconnect(std::chrono::milliseconds(100)));
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"Message Sent", "Message Response Error"}));
  EXPECT_EQ(errorDescriptions(),
            (std::vector<std::string>{
                "Error Domain=URLErrorDomain Code=-999 \"The request was cancelled.\""}));
  EXPECT_EQ(textsOf(viewModel->messages.value()).back(), kQuestion);
  EXPECT_EQ(viewModel->chat().messages, Message::openingMessages());
  EXPECT_FALSE(std::filesystem::exists(metasFile()));
}

TEST_F(ChatViewModelOutcomeTest, ASendWhileWaitingCancelsTheFirstWithoutEndingTheSecond) {
  auto gate = std::make_shared<Gate>();
  server.setHandler([gate](const RecordedRequest& request) {
    if (request.body.find("first question") != std::string::npos &&
        request.body.find("second question") == std::string::npos) {
      return FakeResponse::stalled();
    }
    gate->wait();
    return answer("second answer");
  });
  Chat chat = homeChat();
  auto viewModel = makeViewModel(chat);

  viewModel->send("first question", std::nullopt);
  ASSERT_TRUE(drainUntil([&] { return server.requests().size() == 1; }));
  Task first = *viewModel->task();
  viewModel->send("second question", std::nullopt);
  EXPECT_TRUE(first.isCancelled());
  EXPECT_TRUE(server.waitForStalledDisconnect(std::chrono::milliseconds(100)));
  // The second request is held at the server until the gate opens.
  ASSERT_TRUE(drainUntil([&] { return first.isFinished(); }));
  MainQueue::shared().runUntilIdle();

  // The first ended as cancelled; the second still runs and shows so.
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::pending());
  EXPECT_EQ(errorDescriptions(),
            (std::vector<std::string>{
                "Error Domain=URLErrorDomain Code=-999 \"The request was cancelled.\""}));

  gate->open();
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(eventNames(),
            (std::vector<std::string>{"Message Sent", "Message Sent", "Message Response Error",
                                      "Message Response Generated"}));
  // The cancelled question stays shown but is neither sent again nor saved.
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "first question",
                                      "second question", "second answer"}));
  auto bodies = requestBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["contents"].size(), 3u);
  EXPECT_EQ(bodies[1]["contents"][2]["parts"][0]["text"], "second question");
  auto saved = readJson(chatFile(chat.id())).get<Chat>();
  EXPECT_EQ(textsOf(saved.messages),
            (std::vector<std::string>{"Hi", "Hi! How can I help you?", "second question",
                                      "second answer"}));
}

TEST_F(ChatViewModelOutcomeTest, TwoSendsInOneTurnAskOnlyForTheSecond) {
  server.enqueue(answer("second answer"));
  Chat chat = homeChat();
  auto viewModel = makeViewModel(chat);

  viewModel->send("first question", std::nullopt);
  viewModel->send("second question", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(requestBodies()[0]["contents"].size(), 3u);
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(eventNames(),
            (std::vector<std::string>{"Message Sent", "Message Sent", "Message Response Error",
                                      "Message Response Generated"}));
  EXPECT_EQ(errorDescriptions(),
            (std::vector<std::string>{
                "Error Domain=URLErrorDomain Code=-999 \"The request was cancelled.\""}));
  EXPECT_EQ(textsOf(readJson(chatFile(chat.id())).get<Chat>().messages),
            (std::vector<std::string>{"Hi", "Hi! How can I help you?", "second question",
                                      "second answer"}));
}

TEST_F(ChatViewModelOutcomeTest, AnAnswerThatArrivesAfterItsTaskWasSupersededIsStillKept) {
  auto gate = std::make_shared<Gate>();
  server.setHandler([gate](const RecordedRequest& request) {
    if (request.body.find("second question") == std::string::npos) return answer("first answer");
    gate->wait();
    return answer("second answer");
  });
  Chat chat = homeChat();
  auto viewModel = makeViewModel(chat);

  viewModel->send("first question", std::nullopt);
  MainQueue::shared().runUntilIdle();
  Task first = *viewModel->task();
  // The first answer is posted to the main queue but not yet handled.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!first.isFinished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(first.isFinished());
  viewModel->send("second question", std::nullopt);
  MainQueue::shared().runUntilIdle();
  // The late first answer is applied, but the second generation still runs.
  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::pending());
  EXPECT_EQ(textsOf(viewModel->messages.value()).back(), "first answer");
  gate->open();
  ASSERT_TRUE(finishGeneration(*viewModel));
  settle();

  EXPECT_EQ(viewModel->state.value(), ChatViewModelState::normal());
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"Hi! How can I help you?", "first question",
                                      "second question", "first answer", "second answer"}));
  EXPECT_EQ(textsOf(readJson(chatFile(chat.id())).get<Chat>().messages),
            (std::vector<std::string>{"Hi", "Hi! How can I help you?", "first question",
                                      "first answer", "second question", "second answer"}));
}

}  // namespace
}  // namespace tz::testing
