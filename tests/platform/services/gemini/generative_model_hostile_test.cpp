// Answers from a server that cannot be trusted: deeply nested or malformed
// JSON, and the API key echoed back in every spelling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "fake_http_server/fake_http_server.h"
#include "gemini_test_support.h"
#include "hostile_json.h"
#include "services/gemini/generative_model_errors.h"

namespace tz {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;
using Kind = GenerateContentError::Kind;

// Taken from the shared test configuration, so it matches the key the model actually sends.
const std::string kKey = testConfiguration("").apiKey;  // "test-key-0123456789"

// Cast to unsigned char, because std::tolower needs a non-negative value for bytes above 127.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Fails when any spelling of the key is in `text`.
void expectNoKey(const std::string& text) {
  // Lowercasing the text before searching for lowercase spellings catches every case mix of the
  // plain, escaped and percent-encoded forms.
  const std::string lower = lowercased(text);
  for (const char* spelling :
       {"test-key-0123456789", "\\u0074est", "%74%65%73%74", "test%2dkey", "key%2d0123"}) {
    EXPECT_EQ(lower.find(spelling), std::string::npos) << "in: " << text;
  }
}

class GenerativeModelHostileTest : public ::testing::Test {
 protected:
  // The model talks to the fake server through the shared client; each test enqueues answers in
  // call order.
  GenerativeModel makeModel() {
    return GenerativeModel("gemini-2.5-flash", ModelBackend::googleAI(), GenerationConfig{2048}, {},
                           std::nullopt, {}, testConfiguration(server.baseURL()), http);
  }

  FakeHttpServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
};

TEST_F(GenerativeModelHostileTest, HostileAnswersAreReadOrRefusedNeverCrash) {
  auto model = makeModel();
  // Each hostile value sits in an "extra" field of an otherwise good answer. Readable values must
  // still yield the text "hi"; unreadable ones must give an internal error with
  // kUnreadableAnswerCode.
  for (const auto& value : testing::hostileJsonValues()) {
    SCOPED_TRACE(value.name);
    server.enqueue(FakeResponse::json(
        200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"hi"}]},)"
             R"("finishReason":"STOP"}],"extra":)" +
                 value.json + "}"));
    auto result = generateAndWait(model, {ModelContent("user", "Hi")});
    if (value.readable) {
      ASSERT_TRUE(std::holds_alternative<GenerateContentResponse>(result));
      EXPECT_EQ(std::get<GenerateContentResponse>(result).text(), "hi");
    } else {
      auto error = errorOf(result);
      EXPECT_EQ(error.kind(), Kind::internalError);
      EXPECT_EQ(error.underlying()->code(), kUnreadableAnswerCode);
    }
    // The same inside an error answer: the status alone is reported.
    server.enqueue(FakeResponse::json(503, R"({"error":{"details":)" + value.json + "}}"));
    auto failure = errorOf(generateAndWait(model, {ModelContent("user", "Hi")}));
    EXPECT_EQ(failure.underlying()->code(), 503);
  }
}

TEST_F(GenerativeModelHostileTest, TheKeyIsNeverInWhatTheCallerGetsWhateverTheSpelling) {
  const std::vector<std::string> spellings = {
      kKey,
      "TEST-KEY-0123456789",
      "Test-Key-0123456789",
      R"(\u0074\u0065st-key-0123456789)",    // a JSON escape, decoded by the parser
      R"(\\u0074\\u0065st-KEY-0123456789)",  // a JSON escape left in the text
      "%74%65%73%74-key-0123456789",         // percent-encoded
      "test%2Dkey%2d0123456789",
  };
  struct Case {
    const char* name;
    std::function<FakeResponse(const std::string&)> answer;
    std::function<std::vector<std::string>(const GenerativeModel::Result&)> shown;
  };
  // Gathers every string an error exposes: its description, finish reason, block reason, the
  // underlying userInfo values, the response text and the prompt-feedback message.
  auto errorTexts = [](const GenerativeModel::Result& result) {
    auto error = errorOf(result);
    std::vector<std::string> texts = {error.localizedDescription(), error.finishReason(),
                                      error.blockReason().value_or("")};
    if (error.underlying()) {
      for (const auto& [key, value] : error.underlying()->userInfo()) texts.push_back(value);
    }
    if (error.response()) {
      texts.push_back(error.response()->text().value_or(""));
      if (const auto& feedback = error.response()->promptFeedback) {
        texts.push_back(feedback->blockReasonMessage.value_or(""));
      }
    }
    return texts;
  };
  // Four places where a server could echo the key back: block reason and message, finish reason
  // and part text, error status and message, and the plain answer text.
  const Case cases[] = {
      {"block reason and message",
       [](const std::string& key) {
         return FakeResponse::json(200, R"({"promptFeedback":{"blockReason":"OTHER )" + key +
                                            R"(","blockReasonMessage":"key )" + key + R"("}})");
       },
       errorTexts},
      {"finish reason",
       [](const std::string& key) {
         return FakeResponse::json(
             200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"a )" + key +
                      R"("}]},"finishReason":"SAFETY )" + key + R"("}]})");
       },
       errorTexts},
      {"error status and message",
       [](const std::string& key) {
         return FakeResponse::json(400, R"({"error":{"code":400,"status":")" + key +
                                            R"(","message":"API key not valid: )" + key + R"("}})");
       },
       errorTexts},
      {"answer text",
       [](const std::string& key) {
         return FakeResponse::json(
             200, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"your key is )" +
                      key + R"("}]},"finishReason":"STOP"}]})");
       },
       [](const GenerativeModel::Result& result) {
         return std::vector<std::string>{
             std::get<GenerateContentResponse>(result).text().value_or("")};
       }},
  };
  auto model = makeModel();
  for (const auto& testCase : cases) {
    for (const auto& spelling : spellings) {
      SCOPED_TRACE(std::string(testCase.name) + " with " + spelling);
      server.enqueue(testCase.answer(spelling));
      auto result = generateAndWait(model, {ModelContent("user", "Hi")});
      bool redactedSomewhere = false;
      for (const auto& text : testCase.shown(result)) {
        expectNoKey(text);
        redactedSomewhere = redactedSomewhere || text.find("[redacted]") != std::string::npos;
      }
      // At least one shown text must carry "[redacted]", so the check cannot pass merely because
      // the text was dropped.
      EXPECT_TRUE(redactedSomewhere);
    }
  }
  // The key must also be absent from every request target the model sent to the fake server.
  for (const auto& request : server.requests()) expectNoKey(request.target);
}

}  // namespace
}  // namespace tz
