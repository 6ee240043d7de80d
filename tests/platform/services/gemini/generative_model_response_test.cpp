/*
 * Checks how GenerativeModel turns the service's HTTP answers into a GenerateContentResponse or a
 * GenerateContentError, and how a request ends on time-out and on cancellation. A fixture owns one
 * FakeHttpServer and one shared HttpClient. Each case queues an answer and sends one user turn
 * through generateAndWait. Success cases compare the extracted text. Failure cases check the error
 * kind and domain, and, for internal errors, that the underlying error's description is passed
 * through unchanged, plus case-specific details. The last tests call generateContent directly to
 * cancel a stalled transfer and to see results delivered on the main queue.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "fake_http_server/fake_http_server.h"
#include "gemini_test_support.h"
#include "services/gemini/generative_model_errors.h"

namespace tz {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttpServer;
using testing::FakeResponse;
using Kind = GenerateContentError::Kind;

class GenerativeModelResponseTest : public ::testing::Test {
 protected:
  // Every model shares the fixture's server and client. Only RequestOptions vary between tests,
  // for example to set a short time-out.
  GenerativeModel makeModel(RequestOptions options = {}) {
    return GenerativeModel("gemini-2.5-flash", ModelBackend::googleAI(), GenerationConfig{2048}, {},
                           std::nullopt, options, testConfiguration(server.baseURL()), http);
  }

  FakeHttpServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
};

// text is std::nullopt when the answer holds no text outside thought parts.
struct SuccessCase {
  const char* name;
  std::string body;
  std::optional<std::string> text;
};

TEST_F(GenerativeModelResponseTest, AnswersThatCountAsSuccess) {
  // text() joins the first candidate's text parts and skips parts marked thought:
  // "thinking..."(thought) + "Hel" + "lo" gives "Hello". MAX_TOKENS with real text still succeeds
  // with the partial answer. Empty parts, or only thoughts under STOP, give nullopt rather than an
  // error, unlike MAX_TOKENS with only thoughts in the failure cases.
  std::vector<SuccessCase> cases = {
      {"one text part",
       R"({"candidates":[{"content":{"role":"model","parts":[{"text":"Hello"}]},"finishReason":"STOP"}]})",
       "Hello"},
      {"parts joined, thoughts left out",
       R"({"candidates":[{"content":{"parts":[{"text":"thinking...","thought":true},{"text":"Hel"},{"text":"lo"}]},"finishReason":"STOP"}],"usageMetadata":{"totalTokenCount":3}})",
       "Hello"},
      {"only the first candidate counts",
       R"({"candidates":[{"content":{"parts":[{"text":"first"}]}},{"content":{"parts":[{"text":"second"}]}}]})",
       "first"},
      {"cut at the token limit keeps the partial answer",
       R"({"candidates":[{"content":{"parts":[{"text":"A long ans"}]},"finishReason":"MAX_TOKENS"}]})",
       "A long ans"},
      {"no text at all",
       R"({"candidates":[{"content":{"role":"model","parts":[]},"finishReason":"STOP"}]})",
       std::nullopt},
      {"only thoughts",
       R"({"candidates":[{"content":{"parts":[{"text":"hmm","thought":true}]},"finishReason":"STOP"}]})",
       std::nullopt},
  };
  // One model serves all cases. Each case queues its own answer just before sending, so answers
  // are consumed in order.
  auto model = makeModel();
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server.enqueue(FakeResponse::json(200, testCase.body));
    auto result = generateAndWait(model, {ModelContent("user", "Hi")});
    // On failure, the error's description is printed to show what came back instead.
    ASSERT_TRUE(std::holds_alternative<GenerateContentResponse>(result))
        << errorOf(result).localizedDescription();
    EXPECT_EQ(std::get<GenerateContentResponse>(result).text(), testCase.text);
  }
}

// check holds the assertions specific to one case. They run after the common kind, domain and
// pass-through checks.
struct FailureCase {
  const char* name;
  FakeResponse response;
  Kind kind;
  std::function<void(const GenerateContentError&)> check;
};

TEST_F(GenerativeModelResponseTest, AnswersThatFailAndHowTheyReadToTheCaller) {
  // A block reason in promptFeedback, or an empty candidate list, means promptBlocked. RECITATION,
  // SAFETY, and MAX_TOKENS with only thought text mean responseStoppedEarly. Non-2xx statuses and
  // unreadable bodies become internalError with a model-service underlying error.
  std::vector<FailureCase> cases = {
      {"blocked with feedback",
       FakeResponse::json(200, R"({"promptFeedback":{"blockReason":"SAFETY"}})"),
       Kind::promptBlocked,
       [](const auto& error) {
         EXPECT_EQ(error.blockReason(), "SAFETY");
         // Even a blocked prompt keeps the parsed response, here with no candidates.
         ASSERT_TRUE(error.response().has_value());
         EXPECT_TRUE(error.response()->candidates.empty());
       }},
      {"blocked without feedback", FakeResponse::json(200, R"({"candidates":[]})"),
       Kind::promptBlocked,
       [](const auto& error) {
         EXPECT_EQ(error.blockReason(), std::nullopt);
         // Without a block reason, the description is expected to say "Unknown".
         EXPECT_NE(error.localizedDescription().find("Unknown"), std::string::npos);
       }},
      {"stopped early",
       FakeResponse::json(
           200,
           R"({"candidates":[{"content":{"parts":[{"text":"partial"}]},"finishReason":"RECITATION"}]})"),
       Kind::responseStoppedEarly,
       [](const auto& error) {
         EXPECT_EQ(error.finishReason(), "RECITATION");
         // The partial text stays readable through the response attached to the error.
         EXPECT_EQ(error.response()->text(), "partial");
       }},
      {"stopped for safety without content",
       FakeResponse::json(200, R"({"candidates":[{"finishReason":"SAFETY"}]})"),
       Kind::responseStoppedEarly,
       [](const auto& error) { EXPECT_EQ(error.finishReason(), "SAFETY"); }},
      {"token limit reached before any text",
       FakeResponse::json(
           200,
           R"({"candidates":[{"content":{"parts":[{"text":"x","thought":true}]},"finishReason":"MAX_TOKENS"}]})"),
       Kind::responseStoppedEarly,
       [](const auto& error) { EXPECT_EQ(error.finishReason(), "MAX_TOKENS"); }},
      {"HTTP 400 with the service's error",
       FakeResponse::json(
           400,
           R"({"error":{"code":400,"message":"Invalid JSON payload.","status":"INVALID_ARGUMENT"}})"),
       Kind::internalError,
       [](const auto& error) {
         EXPECT_EQ(error.underlying()->domain(), kModelServiceErrorDomain);
         EXPECT_EQ(error.underlying()->code(), 400);
         // The description is built from the HTTP status, the service's status name and its
         // message: 400 + INVALID_ARGUMENT + "Invalid JSON payload." gives the sentence below.
         EXPECT_EQ(
             error.underlying()->localizedDescription(),
             "The model service answered with HTTP 400 INVALID_ARGUMENT: Invalid JSON payload.");
         // The service's status name is also kept in userInfo under kServiceStatusKey.
         EXPECT_EQ(error.underlying()->userInfo().at(kServiceStatusKey), "INVALID_ARGUMENT");
       }},
      {"HTTP 429",
       FakeResponse::json(
           429,
           R"({"error":{"code":429,"message":"Quota exceeded.","status":"RESOURCE_EXHAUSTED"}})"),
       Kind::internalError,
       [](const auto& error) {
         EXPECT_EQ(error.underlying()->code(), 429);
         EXPECT_EQ(error.localizedDescription(),
                   "The model service answered with HTTP 429 RESOURCE_EXHAUSTED: Quota exceeded.");
       }},
      {"HTTP 500 whose message echoes the key",
       FakeResponse::json(
           500,
           R"({"error":{"code":500,"message":"bad key test-key-0123456789","status":"INTERNAL"}})"),
       Kind::internalError,
       [](const auto& error) {
         EXPECT_EQ(error.underlying()->code(), 500);
         // The key echoed in the service's message must be replaced by "[redacted]" in the
         // description and in every userInfo value.
         EXPECT_EQ(error.localizedDescription().find("test-key-0123456789"), std::string::npos);
         for (const auto& [key, value] : error.underlying()->userInfo()) {
           EXPECT_EQ(value.find("test-key-0123456789"), std::string::npos) << key;
         }
         EXPECT_NE(error.localizedDescription().find("[redacted]"), std::string::npos);
       }},
      {"HTTP 502 with a page that is not JSON",
       FakeResponse{502, {{"Content-Type", "text/html"}}, "<html>Bad gateway</html>", false},
       Kind::internalError,
       [](const auto& error) {
         EXPECT_EQ(error.underlying()->code(), 502);
         // With a body that is not JSON, the description falls back to the bare status, with no
         // status name or message.
         EXPECT_EQ(error.localizedDescription(), "The model service answered with HTTP 502.");
       }},
      {"success status with a body that is not JSON", FakeResponse{200, {}, "surprise", false},
       Kind::internalError,
       [](const auto& error) {
         // A 200 with a body that is not JSON is a read failure, not an HTTP failure, so the code
         // is kUnreadableAnswerCode rather than the status.
         EXPECT_EQ(error.underlying()->code(), kUnreadableAnswerCode);
         EXPECT_EQ(error.localizedDescription(),
                   "The answer of the model service could not be read.");
       }},
      {"JSON of the wrong shape", FakeResponse::json(200, R"({"candidates":{"a":1}})"),
       Kind::internalError,
       [](const auto& error) { EXPECT_EQ(error.underlying()->code(), kUnreadableAnswerCode); }},
  };
  auto model = makeModel();
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server.enqueue(testCase.response);
    auto error = errorOf(generateAndWait(model, {ModelContent("user", "Hi")}));
    EXPECT_EQ(error.kind(), testCase.kind);
    // Every failure reports GenerateContentError's own domain, whatever its kind.
    EXPECT_EQ(error.domain(), GenerateContentError::kDomain);
    if (testCase.kind == Kind::internalError) {
      ASSERT_TRUE(error.underlying().has_value());
      // For internal errors the top-level description is the underlying error's description,
      // unchanged.
      EXPECT_EQ(error.localizedDescription(), error.underlying()->localizedDescription());
    }
    testCase.check(error);
  }
}

// RequestOptions{0.2} gives a 0.2 s time-out. The transport's timedOut error is passed up as the
// underlying error in the URLError domain, not remapped.
TEST_F(GenerativeModelResponseTest, StallingServerEndsInTheTimeOut) {
  server.enqueue(FakeResponse::stalled());
  auto model = makeModel(RequestOptions{0.2});
  auto error = errorOf(generateAndWait(model, {ModelContent("user", "Hi")}));
  EXPECT_EQ(error.kind(), Kind::internalError);
  EXPECT_EQ(error.underlying()->domain(), URLError::domain);
  EXPECT_EQ(error.underlying()->code(), URLError::timedOut);
}

TEST_F(GenerativeModelResponseTest, CancellingWhileStalledEndsWithCodeMinus999AtOnce) {
  server.enqueue(FakeResponse::stalled());
  auto model = makeModel();
  Task task;
  std::promise<GenerativeModel::Result> promise;
  auto future = promise.get_future();
  // The overload that takes an explicit token. The completion fulfils a promise so the test can
  // measure how soon it runs after cancel.
  model.generateContent(
      {ModelContent("user", "Hi")}, task.token(),
      [&](GenerativeModel::Result result) { promise.set_value(std::move(result)); });
  // Cancel only once the server holds the request, so the cancellation hits a transfer in flight.
  ASSERT_TRUE(server.waitForRequests(1, 5s));
  auto cancelledAt = std::chrono::steady_clock::now();
  task.cancel();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  // The 100 ms bound shows the result comes from the cancellation itself, not from a time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 100ms);
  auto error = errorOf(future.get());
  EXPECT_EQ(error.kind(), Kind::internalError);
  EXPECT_EQ(error.underlying()->code(), -999);
  // The stalled connection must also be closed on the server's side.
  EXPECT_TRUE(server.waitForStalledDisconnect(5s));
}

TEST_F(GenerativeModelResponseTest, AsATaskTheResultArrivesOnTheMainQueue) {
  server.enqueue(FakeResponse::json(
      200, R"({"candidates":[{"content":{"parts":[{"text":"on main"}]},"finishReason":"STOP"}]})"));
  server.enqueue(FakeResponse::stalled());
  auto model = makeModel();
  // Run anything already posted to the main queue, so the drains below run only this test's
  // callbacks.
  MainQueue::shared().runUntilIdle();
  std::vector<GenerativeModel::Result> results;
  auto collect = [&](GenerativeModel::Result result) {
    // Every result handed back by the Task overload must arrive on the main queue.
    EXPECT_TRUE(MainQueue::shared().isCurrent());
    results.push_back(std::move(result));
  };

  // The Task-returning overload. wait() ends once the work is done, but the callback is only
  // posted and runs in the next runUntilIdle.
  Task answered = model.generateContent({ModelContent("user", "Hi")}, collect);
  answered.wait();
  EXPECT_TRUE(results.empty()) << "nothing runs before the main queue is drained";
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<GenerateContentResponse>(results[0]));
  EXPECT_EQ(std::get<GenerateContentResponse>(results[0]).text(), "on main");

  // The second queued answer stalls. Cancelling after the server has the request must still
  // deliver a result through the main queue, as the second entry with code -999.
  Task stopped = model.generateContent({ModelContent("user", "Hi")}, collect);
  ASSERT_TRUE(server.waitForRequests(2, 5s));
  stopped.cancel();
  stopped.wait();
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  auto error = errorOf(results[1]);
  EXPECT_EQ(error.kind(), Kind::internalError);
  EXPECT_EQ(error.underlying()->code(), -999);
}

}  // namespace
}  // namespace tz
