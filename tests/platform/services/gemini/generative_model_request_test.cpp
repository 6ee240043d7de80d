/*
 * Checks what GenerativeModel sends over the wire, using a local FakeHttpServer that records every
 * request it receives. Each test points testConfiguration at the server, runs generateAndWait, and
 * then inspects the recorded method, target, headers and JSON body. The Google AI backend must
 * carry its key only in x-goog-api-key. The Vertex backend must use a bearer token and a
 * project/location path. Bad credentials, names, base URLs or image parts must end as a
 * model-service error before the server sees any request, and the loopback hosts tested may use
 * plain http.
 */
#include <gtest/gtest.h>

#include "fake_http_server/fake_http_server.h"
#include "foundation/json.h"
#include "gemini_test_support.h"
#include "services/gemini/generative_model_errors.h"

namespace tz {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;

// Smallest answer the model accepts as a success: one candidate, one text part and finishReason
// STOP. The request tests need a successful result before they inspect what was sent.
const char* kOkAnswer =
    R"({"candidates":[{"content":{"role":"model","parts":[{"text":"fine"}]},"finishReason":"STOP"}]})";

// Four settings in a fixed order. The first test expects them serialized in this same order, under
// the service's upper-case category and threshold names.
std::vector<SafetySetting> blockNothing() {
  return {{HarmCategory::sexuallyExplicit, HarmBlockThreshold::blockNone},
          {HarmCategory::harassment, HarmBlockThreshold::blockNone},
          {HarmCategory::hateSpeech, HarmBlockThreshold::blockNone},
          {HarmCategory::dangerousContent, HarmBlockThreshold::blockNone}};
}

// Three turns with alternating roles, the last mixing a text part with an inline image part. This
// covers role mapping, several parts in one turn, and raw bytes that include a zero byte and 255.
std::vector<ModelContent> conversationWithImage() {
  return {ModelContent("user", "Hi"), ModelContent("model", "Hi! How can I help you?"),
          ModelContent("user", {TextPart{"What plant is it?"},
                                InlineDataPart{"image/png", Data{0x89, 'P', 'N', 'G', 0, 255}}})};
}

// Whether `secret` occurs anywhere in the request but the one allowed header.
bool secretLeaks(const testing::RecordedRequest& request, const std::string& secret,
                 const std::string& allowedHeader) {
  if (request.target.find(secret) != std::string::npos) return true;
  if (request.body.find(secret) != std::string::npos) return true;
  // Header names are searched as well as values, so a secret that ends up in a name is also
  // caught. The comparison with allowedHeader is exact and case-sensitive.
  for (const auto& [name, value] : request.headers) {
    if (name == allowedHeader) continue;
    if (name.find(secret) != std::string::npos || value.find(secret) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The Google AI target must be exactly the model path with no query string, so the key can travel
// nowhere but its header.
TEST(GenerativeModelRequestTest, GoogleAIRequestCarriesEverythingAndTheKeyOnlyInItsHeader) {
  FakeHttpServer server;
  server.enqueue(FakeResponse::json(200, kOkAnswer));
  // The trailing slash on the base URL must be absorbed when the path is joined: the expected
  // target below has a single leading slash.
  auto configuration = testConfiguration(server.baseURL() + "/");
  // GenerationConfig{2048} becomes maxOutputTokens 2048. std::nullopt gives no system instruction,
  // which is why the body must lack systemInstruction and hold exactly three keys.
  GenerativeModel model("gemini-2.5-flash", ModelBackend::googleAI(), GenerationConfig{2048},
                        blockNothing(), std::nullopt, RequestOptions{}, configuration,
                        std::make_shared<HttpClient>());
  auto result = generateAndWait(model, conversationWithImage());
  ASSERT_TRUE(std::holds_alternative<GenerateContentResponse>(result));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1beta/models/gemini-2.5-flash:generateContent");
  EXPECT_EQ(request.header("x-goog-api-key"), configuration.apiKey);
  // Google AI sends no Authorization header at all, only the key header.
  EXPECT_EQ(request.header("Authorization"), std::nullopt);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // Apart from its own header, the key must not appear in the target, the body or any other
  // header.
  EXPECT_FALSE(secretLeaks(request, configuration.apiKey, "x-goog-api-key"));

  Json body = Json::parse(request.body);
  // Each ModelContent keeps its role, and the image part becomes inlineData with the MIME type and
  // the bytes in the encoded text form shown, not raw bytes.
  Json expectedContents = Json::parse(R"([
    {"role":"user","parts":[{"text":"Hi"}]},
    {"role":"model","parts":[{"text":"Hi! How can I help you?"}]},
    {"role":"user","parts":[{"text":"What plant is it?"},
                            {"inlineData":{"mimeType":"image/png","data":"iVBORwD/"}}]}])");
  EXPECT_EQ(body["contents"], expectedContents);
  EXPECT_EQ(body["generationConfig"], Json::parse(R"({"maxOutputTokens":2048})"));
  EXPECT_EQ(body["safetySettings"], Json::parse(R"([
    {"category":"HARM_CATEGORY_SEXUALLY_EXPLICIT","threshold":"BLOCK_NONE"},
    {"category":"HARM_CATEGORY_HARASSMENT","threshold":"BLOCK_NONE"},
    {"category":"HARM_CATEGORY_HATE_SPEECH","threshold":"BLOCK_NONE"},
    {"category":"HARM_CATEGORY_DANGEROUS_CONTENT","threshold":"BLOCK_NONE"}])"));
  EXPECT_FALSE(body.contains("systemInstruction"));
  // Nothing but what was set is sent.
  EXPECT_EQ(body.size(), 3u);
}

// The Vertex path is built from project and location and authenticated with a bearer token instead
// of the Google AI key.
TEST(GenerativeModelRequestTest, VertexRequestUsesProjectLocationAndBearerToken) {
  FakeHttpServer server;
  server.enqueue(FakeResponse::json(200, kOkAnswer));
  // No trailing slash here, unlike the Google AI test, so both forms of base URL are exercised.
  auto configuration = testConfiguration(server.baseURL());
  // Empty safety settings plus a "system" turn passed as the system instruction, which must arrive
  // under systemInstruction with its role kept.
  GenerativeModel model("gemini-2.0-flash", ModelBackend::vertexAI(), GenerationConfig{64}, {},
                        ModelContent("system", "Be brief."), RequestOptions{}, configuration,
                        std::make_shared<HttpClient>());
  auto result = generateAndWait(model, {ModelContent("user", "Hello")});
  ASSERT_TRUE(std::holds_alternative<GenerateContentResponse>(result));
  auto request = server.requests().at(0);
  // The path uses /v1 and the google publisher, unlike the /v1beta Google AI path. Project and
  // location are the ones testConfiguration supplies.
  EXPECT_EQ(request.target,
            "/v1/projects/test-project/locations/us-central1/publishers/google/models/"
            "gemini-2.0-flash:generateContent");
  EXPECT_EQ(request.header("Authorization"), "Bearer " + configuration.vertexToken);
  EXPECT_EQ(request.header("x-goog-api-key"), std::nullopt);
  EXPECT_FALSE(secretLeaks(request, configuration.vertexToken, "Authorization"));
  // An empty allowedHeader exempts no named header, so the Google AI key must not appear anywhere
  // in a Vertex request.
  EXPECT_FALSE(secretLeaks(request, configuration.apiKey, ""));
  Json body = Json::parse(request.body);
  EXPECT_EQ(body["systemInstruction"],
            Json::parse(R"({"role":"system","parts":[{"text":"Be brief."}]})"));
  // GenerationConfig{64} must come through as maxOutputTokens 64.
  EXPECT_EQ(body["generationConfig"]["maxOutputTokens"], 64);
}

// Invalid setups must be refused locally with a model-service error that names the bad setting,
// and no request may reach the server.
TEST(GenerativeModelRequestTest, RequestsThatCannotBeSentFailBeforeAnythingLeaves) {
  FakeHttpServer server;
  // A handler answers any request, not just one queued answer, so a request that slipped out would
  // be answered and recorded. The final emptiness check would then catch it.
  server.setHandler([](const auto&) { return FakeResponse::json(200, kOkAnswer); });
  // change edits a fresh valid configuration for one case. mentions is a substring the error
  // description must contain so the caller can tell which setting is wrong.
  struct Case {
    const char* name;
    std::string modelName;
    ModelBackend backend;
    std::function<void(GeminiConfiguration&)> change;
    std::vector<ModelContent> contents;
    GenerateContentError::Kind kind;
    std::int64_t code;
    std::string mentions;
  };
  // Empty credentials give kMissingCredentialsCode and name the variable to set. A model name with
  // path and query characters, a project with a slash, a key with CR LF, plain http to a non-local
  // host, or a base URL with user info give kInvalidConfigurationCode. An empty image or a MIME
  // type without a slash, such as "png", gives promptImageContentError with kImageEncodingCode.
  std::vector<Case> cases = {
      {"no key",
       "gemini-2.5-flash",
       ModelBackend::googleAI(),
       [](auto& c) { c.apiKey.clear(); },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kMissingCredentialsCode,
       "TEZMO_GEMINI_API_KEY"},
      {"no vertex token",
       "gemini-2.5-flash",
       ModelBackend::vertexAI(),
       [](auto& c) { c.vertexToken.clear(); },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kMissingCredentialsCode,
       "TEZMO_VERTEX_TOKEN"},
      {"no vertex project",
       "gemini-2.5-flash",
       ModelBackend::vertexAI(),
       [](auto& c) { c.vertexProject.clear(); },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kMissingCredentialsCode,
       "TEZMO_VERTEX_PROJECT"},
      {"model name with a path",
       "../../x?alt=1",
       ModelBackend::googleAI(),
       [](auto&) {},
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kInvalidConfigurationCode,
       "model name"},
      {"vertex project with a slash",
       "m",
       ModelBackend::vertexAI(),
       [](auto& c) { c.vertexProject = "a/b"; },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kInvalidConfigurationCode,
       "project"},
      {"key with a line break",
       "m",
       ModelBackend::googleAI(),
       [](auto& c) { c.apiKey = "abc\r\nX-Other: 1"; },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kInvalidConfigurationCode,
       "API key"},
      {"plain http to another machine",
       "m",
       ModelBackend::googleAI(),
       [](auto& c) { c.baseURL = "http://example.com"; },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kInvalidConfigurationCode,
       "https"},
      {"base URL with credentials",
       "m",
       ModelBackend::googleAI(),
       [](auto& c) { c.baseURL = "https://user@example.com"; },
       {ModelContent("user", "Hi")},
       GenerateContentError::Kind::internalError,
       kInvalidConfigurationCode,
       "https"},
      {"image without bytes",
       "m",
       ModelBackend::googleAI(),
       [](auto&) {},
       {ModelContent("user", {TextPart{"look"}, InlineDataPart{"image/png", {}}})},
       GenerateContentError::Kind::promptImageContentError,
       kImageEncodingCode,
       "no data"},
      {"image without MIME type",
       "m",
       ModelBackend::googleAI(),
       [](auto&) {},
       {ModelContent("user", {InlineDataPart{"png", {1, 2, 3}}})},
       GenerateContentError::Kind::promptImageContentError,
       kImageEncodingCode,
       "MIME"},
  };
  // One client serves all cases, but each case gets its own model and a fresh configuration, so
  // one case's change never carries into the next.
  auto http = std::make_shared<HttpClient>();
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto configuration = testConfiguration(server.baseURL());
    testCase.change(configuration);
    // Default generation config, no safety settings, no system instruction and default options, so
    // only the case's change or contents can make the request invalid.
    GenerativeModel model(testCase.modelName, testCase.backend, {}, {}, std::nullopt, {},
                          configuration, http);
    auto error = errorOf(generateAndWait(model, testCase.contents));
    EXPECT_EQ(error.kind(), testCase.kind);
    ASSERT_TRUE(error.underlying().has_value());
    EXPECT_EQ(error.underlying()->domain(), kModelServiceErrorDomain);
    EXPECT_EQ(error.underlying()->code(), testCase.code);
    EXPECT_NE(error.localizedDescription().find(testCase.mentions), std::string::npos)
        << error.localizedDescription();
    // For every case the description must not echo the CR LF key text, even in cases that never
    // set it.
    EXPECT_EQ(error.localizedDescription().find("abc\r\n"), std::string::npos);
  }
  // Checked once after all cases: none of them may have reached the network.
  EXPECT_TRUE(server.requests().empty());
}

// Plain http is refused for "example.com" in the previous test but must work for these two
// loopback hosts.
TEST(GenerativeModelRequestTest, LocalAddressesMayUsePlainHttp) {
  for (std::string host : {"127.0.0.1", "localhost"}) {
    FakeHttpServer server;
    server.enqueue(FakeResponse::json(200, kOkAnswer));
    auto configuration = testConfiguration("http://" + host + ":" + std::to_string(server.port()));
    GenerativeModel model("m", ModelBackend::googleAI(), {}, {}, std::nullopt, {}, configuration,
                          std::make_shared<HttpClient>());
    auto result = generateAndWait(model, {ModelContent("user", "Hi")});
    EXPECT_TRUE(std::holds_alternative<GenerateContentResponse>(result)) << host;
  }
}

}  // namespace
}  // namespace tz
