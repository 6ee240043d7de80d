// A server that echoes the API key wherever it can: the key must not reach
// the screen, the analytics, the files or a URL in any letter case or escape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

#include "view_model_fixture.h"

namespace tz::testing {
namespace {

// Returns a copy with each byte passed through std::tolower; the cast to unsigned char keeps bytes
// above 127 from reaching tolower as negative values.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Fails when any spelling of the test key is in `text`.
void expectNoKey(const std::string& text, const std::string& where) {
  // Lowercasing the searched text once lets every spelling be written in lowercase and still match
  // echoes in capitals, such as the all-capitals spelling the test sends.
  const std::string lower = lowercased(text);
  // Each entry is searched as a plain substring. A hit adds a failure naming the place and the
  // full text, and the loop still checks the remaining spellings.
  for (const char* spelling : {"aizatestkey-7c41d09e5b", "\\u0061izatestkey", "\\u0041izatestkey",
                               "%41%49%7a%61", "aizatestkey%2d7c41"}) {
    EXPECT_EQ(lower.find(spelling), std::string::npos) << where << ": " << text;
  }
}

using ChatViewModelSecretsTest = ChatViewModelTest;

TEST_F(ChatViewModelSecretsTest, AnEchoedKeyIsNeverShownLoggedOrStored) {
  // Each spelling goes through each of the four response shapes below, so the server's answer
  // carries the key in 6 x 4 = 24 runs.
  const std::vector<std::string> spellings = {
      kTestApiKey,
      lowercased(kTestApiKey),
      "AIZATESTKEY-7C41D09E5B",
      R"(\\u0041IzaTestKey-7c41d09e5b)",  // an escape left in the text
      "%41%49%7A%61TestKey-7c41d09e5b",
      "aizatestkey%2D7c41d09e5b"};
  // A 200 answer whose prompt is blocked, with the key inside the block reason and again as the
  // reason message.
  auto blocked = [](const std::string& key) {
    return FakeResponse::json(200, R"({"promptFeedback":{"blockReason":"SAFETY )" + key +
                                       R"(","blockReasonMessage":")" + key + R"("}})");
  };
  // A 200 answer whose candidate text is the key and whose finish reason has the key appended.
  auto stopped = [](const std::string& key) {
    return FakeResponse::json(
        200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":")" + key +
                 R"("}]},"finishReason":"OTHER )" + key + R"("}]})");
  };
  // A 400 error body carrying the key in its status and in its message.
  auto refused = [](const std::string& key) {
    return FakeResponse::json(400, R"({"error":{"code":400,"status":"INVALID )" + key +
                                       R"(","message":"API key not valid: )" + key + R"("}})");
  };
  // A normal finished answer that repeats the key in its text.
  auto answered = [](const std::string& key) {
    return FakeResponse::json(
        200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"Your key: )" + key +
                 R"("}]},"finishReason":"STOP"}]})");
  };
  const std::vector<std::function<FakeResponse(const std::string&)>> answers = {blocked, stopped,
                                                                                refused, answered};
  // Each run queues a single response and makes a fresh chat and view model, so every send takes
  // the response queued just before it.
  for (const auto& makeResponse : answers) {
    for (const auto& spelling : spellings) {
      SCOPED_TRACE(spelling);
      server.enqueue(makeResponse(spelling));
      Chat chat = homeChat();
      auto viewModel = makeViewModel(chat);
      std::vector<std::string> states;
      // Records every published state as text; the subscription has to stay alive until the checks
      // below so that no state is missed.
      auto subscription = viewModel->state.publisher().sink(
          [&](const ChatViewModelState& s) { states.push_back(describe(s)); });
      viewModel->send("What is my key?", std::nullopt);
      // Stops the whole test if generation does not finish within the fixture's bound. settle then
      // drains file work and the main queue so that files and events are complete before they are
      // read.
      ASSERT_TRUE(finishGeneration(*viewModel));
      settle();

      std::string shown;
      // Only states that describe differently from the normal state are added, then the message
      // texts, giving one string of everything shown.
      for (const auto& state : states)
        shown += describe(ChatViewModelState::normal()) == state ? "" : state;
      for (const auto& text : textsOf(viewModel->messages.value())) shown += text;
      expectNoKey(shown, "screen");
      // The redaction marker must appear, so a run also fails if the echo was dropped entirely
      // instead of masked.
      EXPECT_NE(shown.find("[redacted]"), std::string::npos) << "the echo reached the screen";
      // Events and reports build up across runs, so later runs check earlier entries again.
      for (const auto& event : events()) {
        for (const auto& [name, value] : event.params) expectNoKey(value, "event " + name);
      }
      for (const auto& error : reports.errors()) expectNoKey(error.domain(), "report");
    }
  }
  // After all runs, every request target and every regular file under the test's data root must be
  // free of the key, which covers the saved chats and defaults.
  for (const auto& request : server.requests()) expectNoKey(request.target, "URL");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    expectNoKey(text.str(), entry.path().string());
  }
}

}  // namespace
}  // namespace tz::testing
