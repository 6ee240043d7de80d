#include <gtest/gtest.h>

#include "app/images/image_processing.h"
#include "graphics/bitmap.h"
#include "view_model_fixture.h"

namespace tz::testing {
namespace {

Json textContent(const std::string& role, const std::string& text) {
  return {{"role", role}, {"parts", Json::array({{{"text", text}}})}};
}

// Whether `secret` occurs in the request anywhere but the header allowed to
// carry it.
bool occursOutside(const RecordedRequest& request, const std::string& secret,
                   const std::string& allowedHeader) {
  if (request.target.find(secret) != std::string::npos) return true;
  if (request.body.find(secret) != std::string::npos) return true;
  for (const auto& [name, value] : request.headers) {
    bool allowed = name.size() == allowedHeader.size() &&
                   std::equal(name.begin(), name.end(), allowedHeader.begin(), [](char a, char b) {
                     return std::tolower(static_cast<unsigned char>(a)) ==
                            std::tolower(static_cast<unsigned char>(b));
                   });
    if (allowed) continue;
    if (name.find(secret) != std::string::npos || value.find(secret) != std::string::npos) {
      return true;
    }
  }
  return false;
}

using ChatViewModelRequestTest = ChatViewModelTest;

TEST_F(ChatViewModelRequestTest, HomeChatQuestionSendsGreetingHistoryWithRemoteSettings) {
  remoteSettings.geminiModel = "gemini-test-model";
  remoteSettings.chatMaxOutputTokens = 777;
  server.enqueue(answer("4"));
  auto viewModel = makeViewModel(homeChat());

  viewModel->send("What is 2+2?", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1beta/models/gemini-test-model:generateContent");
  EXPECT_EQ(request.header("x-goog-api-key"), kTestApiKey);
  EXPECT_FALSE(occursOutside(request, kTestApiKey, "x-goog-api-key"));

  Json body = Json::parse(request.body);
  Json expectedContents =
      Json::array({textContent("user", "Hi"), textContent("model", "Hi! How can I help you?"),
                   textContent("user", "What is 2+2?")});
  EXPECT_EQ(body["contents"], expectedContents);
  EXPECT_EQ(body["generationConfig"], Json({{"maxOutputTokens", 777}}));
  Json expectedSafety = Json::array();
  for (const char* category : {"HARM_CATEGORY_SEXUALLY_EXPLICIT", "HARM_CATEGORY_HARASSMENT",
                               "HARM_CATEGORY_HATE_SPEECH", "HARM_CATEGORY_DANGEROUS_CONTENT"}) {
    expectedSafety.push_back({{"category", category}, {"threshold", "BLOCK_NONE"}});
  }
  EXPECT_EQ(body["safetySettings"], expectedSafety);
  EXPECT_FALSE(body.contains("systemInstruction"));
  EXPECT_EQ(viewModel->model().requestOptions().timeoutSeconds, timeoutSeconds);
}

TEST_F(ChatViewModelRequestTest, VertexBackendGoesToUsCentral1WithTheTokenInItsHeaderOnly) {
  remoteSettings.geminiBackend = GeminiBackend::vertexAI;
  server.enqueue(answer("fine"));
  auto services = this->services();
  services.connection.configuration->vertexProject = "tezmo-test";
  services.connection.configuration->vertexToken = "ya29.test-token-31f0";
  auto viewModel = ChatViewModel::make(homeChat(), services);

  viewModel->send("Hello", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target,
            "/v1/projects/tezmo-test/locations/us-central1/publishers/google/models/"
            "gemini-2.5-flash:generateContent");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer ya29.test-token-31f0");
  EXPECT_FALSE(occursOutside(requests[0], "ya29.test-token-31f0", "Authorization"));
  EXPECT_EQ(Json::parse(requests[0].body)["generationConfig"],
            Json({{"maxOutputTokens", RemoteSettings::kDefaultChatMaxOutputTokens}}));
}

TEST_F(ChatViewModelRequestTest, ImageMessageSendsOneScaledContentAndLaterOnlyItsPrompt) {
  // A photo larger than the limit, stored as the input bar stores it.
  auto bitmap = Bitmap::make(2048, 1536);
  for (int y = 0; y < 1536; y += 3) bitmap->setPixel(y % 2048, y, PixelBGRA{10, 200, 30, 255});
  auto attachment = ImageAttachment::make(Image(bitmap), Files::live());
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  chat.meta.source = Chat::Source::scan(ScanMode::plantDetector);
  chat.messages.push_back(userMessage("What plant is it?", "Answer briefly: %@", attachment));
  server.enqueue(answer("A fern."));
  server.enqueue(answer("No."));
  auto viewModel = makeViewModel(chat);

  ASSERT_TRUE(viewModel->resendLastUser());
  ASSERT_TRUE(finishGeneration(*viewModel));
  viewModel->send("Is it poisonous?", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));

  auto bodies = requestBodies();
  ASSERT_EQ(bodies.size(), 2u);
  const Json& contents = bodies[0]["contents"];
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0]["role"], "user");
  ASSERT_EQ(contents[0]["parts"].size(), 2u);
  EXPECT_EQ(contents[0]["parts"][0], Json({{"text", "Answer briefly: What plant is it?"}}));
  const Json& inline_ = contents[0]["parts"][1]["inlineData"];
  EXPECT_EQ(inline_["mimeType"], "image/jpeg");
  auto sent = Image::decode(base64Decode(inline_["data"].get<std::string>()).value());
  EXPECT_EQ(sent.pixelWidth(), 1024);
  EXPECT_EQ(sent.pixelHeight(), 768);

  Json expectedFollowUp =
      Json::array({textContent("user", "Answer briefly: What plant is it?"),
                   textContent("model", "A fern."), textContent("user", "Is it poisonous?")});
  EXPECT_EQ(bodies[1]["contents"], expectedFollowUp);
  EXPECT_EQ(textsOf(viewModel->messages.value()),
            (std::vector<std::string>{"What plant is it?", "A fern.", "Is it poisonous?", "No."}));
}

TEST_F(ChatViewModelRequestTest, UnreadableAttachmentFailsBeforeAnyRequest) {
  auto missing = ImageAttachment::withId(UUID::random().uuidString(), Size{100, 100});
  auto viewModel = makeViewModel(homeChat());
  std::vector<ChatViewModelState> states;
  auto subscription =
      viewModel->state.publisher().sink([&](const ChatViewModelState& s) { states.push_back(s); });

  viewModel->send("What is on it?", missing);
  ASSERT_TRUE(finishGeneration(*viewModel));

  EXPECT_EQ(states,
            (std::vector<ChatViewModelState>{ChatViewModelState::normal(),
                                             ChatViewModelState::error("Something went wrong.")}))
      << "never pending";
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(errorDescriptions(),
            (std::vector<std::string>{platformDescription(makeError(ChatError::unknown))}));
  EXPECT_EQ(viewModel->chat().messages, Message::openingMessages());
}

TEST_F(ChatViewModelRequestTest, TheKeyEchoedByTheServiceReachesNoTextEventOrFile) {
  std::string echo = R"({"error":{"code":400,"message":"API key )" + kTestApiKey +
                     R"( not valid.","status":"INVALID_ARGUMENT"}})";
  server.enqueue(FakeResponse::json(400, echo));
  auto viewModel = makeViewModel(homeChat());

  viewModel->send("Why?", std::nullopt);
  ASSERT_TRUE(finishGeneration(*viewModel));
  ASSERT_TRUE(viewModel->state.value().isError());
  EXPECT_EQ(viewModel->state.value().errorText().find(kTestApiKey), std::string::npos);
  EXPECT_NE(viewModel->state.value().errorText().find("[redacted]"), std::string::npos);
  for (const auto& event : analytics->events()) {
    if (const auto* plain = event.asPlain()) {
      for (const auto& [name, value] : plain->params) {
        EXPECT_EQ(value.find(kTestApiKey), std::string::npos) << name;
      }
    }
  }
  for (const auto& request : server.requests()) {
    EXPECT_FALSE(occursOutside(request, kTestApiKey, "x-goog-api-key"));
  }
  settle();
  // What the app wrote under its data root never holds the key.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (!entry.is_regular_file()) continue;
    auto bytes = FileManager::readData(entry.path());
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find(kTestApiKey), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tz::testing
