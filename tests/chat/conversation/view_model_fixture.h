#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "chat/conversation/chat_view_model.h"
#include "dispatch/main_queue.h"
#include "fake_http_server/fake_http_server.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"
#include "foundation/uuid.h"
#include "temporary_folder.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
inline void PrintTo(const ChatViewModelState& state, std::ostream* out) { *out << describe(state); }
}  // namespace tz

namespace tz::testing {

// The key the tests give the model client; it must reach the server only in
// its header.
inline const std::string kTestApiKey = "AIzaTestKey-7c41d09e5b";

// A service answer with the given parts' texts and finish reason.
inline std::string answerBody(const std::vector<std::string>& texts,
                              const std::string& finishReason = "STOP") {
  Json parts = Json::array();
  for (const auto& text : texts) parts.push_back({{"text", text}});
  Json body = {
      {"candidates",
       {{{"content", {{"role", "model"}, {"parts", parts}}}, {"finishReason", finishReason}}}}};
  return body.dump();
}

inline FakeResponse answer(const std::string& text) {
  return FakeResponse::json(200, answerBody({text}));
}

inline Message userMessage(std::string text, std::optional<std::string> context = std::nullopt,
                           std::optional<ImageAttachment> image = std::nullopt) {
  return Message{UUID::random().uuidString(),
                 Message::Role::user,
                 std::move(context),
                 std::move(text),
                 std::move(image),
                 Message::Type::generated};
}

inline Message modelMessage(std::string text) {
  return Message{UUID::random().uuidString(),
                 Message::Role::model,
                 std::nullopt,
                 std::move(text),
                 std::nullopt,
                 Message::Type::generated};
}

inline std::vector<std::string> textsOf(const std::vector<Message>& messages) {
  std::vector<std::string> texts;
  for (const auto& message : messages) texts.push_back(message.text);
  return texts;
}

// Holds the server's answer to a request until the test opens it (or a
// bounded time passes, so the server always stops by itself).
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A data root of its own, the virtual clock, recorded analytics and error
// reports, a fake model service on 127.0.0.1, and a history store over the
// data root. View models made here talk to the fake service.
class ChatViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDataRootOverride(root.path());
    analytics = std::make_shared<HistoryAnalytics>(
        std::make_shared<UserDefaults>(root / "analytics-defaults.json"));
    history = startHistory();
  }
  void TearDown() override {
    // Nothing of a test may still run against this data root.
    if (history) settle();
    history.reset();
    setDataRootOverride(std::nullopt);
  }

  // A store as the app starts it, over this test's defaults (read afresh).
  std::shared_ptr<ChatHistory> startHistory() {
    ChatHistory::Services historyServices;
    historyServices.defaults = std::make_shared<UserDefaults>(root / "defaults.json");
    historyServices.date = [this] { return Date::fromReferenceDate(clock += 1); };
    return std::make_shared<ChatHistory>(FilePath::chatMetas(), historyServices);
  }

  GeminiConfiguration configuration() const {
    GeminiConfiguration configuration;
    configuration.apiKey = kTestApiKey;
    configuration.baseURL = server.baseURL();
    configuration.configFile = root / "config.json";
    return configuration;
  }

  ChatViewModel::Services services() {
    ChatViewModel::Services services;
    services.date = [this] { return Date::fromReferenceDate(clock += 1); };
    services.remoteSettings = RemoteSettingsClient<RemoteSettings>::constant(remoteSettings);
    services.analytics = analytics;
    services.history = history;
    services.requestReviewIfNeeded = [this] {
      ++reviewRequests;
      return false;
    };
    services.connection.configuration = configuration();
    services.connection.http = http;
    services.connection.timeoutSeconds = timeoutSeconds;
    return services;
  }

  std::shared_ptr<ChatViewModel> makeViewModel(Chat chat) {
    return ChatViewModel::make(std::move(chat), services());
  }

  // A new home chat: the hidden "Hi" and the greeting.
  Chat homeChat() {
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    chat.messages = Message::openingMessages();
    return chat;
  }

  // Drains the main queue until `done` holds, within a real-time bound; the
  // HTTP worker posts its results to the queue meanwhile.
  static bool drainUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      MainQueue::shared().runUntilIdle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
  }

  // Drains until the view model's latest generation has delivered its result.
  static bool finishGeneration(const ChatViewModel& viewModel) {
    bool finished = drainUntil([&] { return viewModel.task() && viewModel.task()->isFinished(); });
    MainQueue::shared().runUntilIdle();
    return finished;
  }

  // Runs the queue and the history's file work until nothing is left.
  void settle() {
    do {
      history->waitForFileWork();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  // The names and parameters of the plain events, in order.
  std::vector<AnalyticsEvent::Plain> events() const {
    std::vector<AnalyticsEvent::Plain> plain;
    for (const auto& event : analytics->events()) {
      if (const auto* p = event.asPlain()) plain.push_back(*p);
    }
    return plain;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : events()) names.push_back(event.name);
    return names;
  }
  std::vector<std::string> errorDescriptions() const {
    std::vector<std::string> descriptions;
    for (const auto& event : events()) {
      if (event.name == ChatViewModel::kResponseErrorEvent) {
        descriptions.push_back(event.params.at(ChatViewModel::kDescriptionParameter));
      }
    }
    return descriptions;
  }

  std::filesystem::path documents(const std::string& file) const {
    return root / "documents" / file;
  }
  std::filesystem::path chatFile(const std::string& id) const { return documents("chat/" + id); }
  std::filesystem::path metasFile() const { return documents("chat/metas.json"); }
  Json readJson(const std::filesystem::path& path) const {
    return parseJson(FileManager::readData(path));
  }

  // The request bodies the server received, parsed.
  std::vector<Json> requestBodies() const {
    std::vector<Json> bodies;
    for (const auto& request : server.requests()) bodies.push_back(Json::parse(request.body));
    return bodies;
  }

  MainQueueTestScope mainQueue;
  TemporaryFolder root;
  ScopedRecordingTracker reports;
  FakeHttpServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  std::shared_ptr<HistoryAnalytics> analytics;
  std::shared_ptr<ChatHistory> history;
  RemoteSettings remoteSettings;
  double timeoutSeconds = 30;
  double clock = 700000000;
  int reviewRequests = 0;
};

}  // namespace tz::testing
