#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/gemini/gemini_configuration.h"
#include "services/gemini/generate_content_error.h"
#include "services/gemini/generate_content_response.h"
#include "services/gemini/generation_config.h"
#include "services/gemini/model_content.h"
#include "services/gemini/safety_setting.h"
#include "services/http/http_client.h"

namespace tz {

// Which service answers: Google AI (API key) or Vertex AI in a location
// (project and bearer token).
struct ModelBackend {
  enum class Kind { googleAI, vertexAI };

  Kind kind = Kind::googleAI;
  std::string location;  // Vertex AI only

  static ModelBackend googleAI() { return {Kind::googleAI, {}}; }
  static ModelBackend vertexAI(std::string location = "us-central1") {
    return {Kind::vertexAI, std::move(location)};
  }

  friend bool operator==(const ModelBackend&, const ModelBackend&) = default;
};

// A generative model of the service, fixed at construction. Credentials go
// only into a request header: never into the URL, an error text or a log.
class GenerativeModel {
 public:
  using Result = std::variant<GenerateContentResponse, GenerateContentError>;
  using Callback = std::function<void(Result)>;

  GenerativeModel(std::string modelName, ModelBackend backend,
                  GenerationConfig generationConfig = {},
                  std::vector<SafetySetting> safetySettings = {},
                  std::optional<ModelContent> systemInstruction = std::nullopt,
                  RequestOptions requestOptions = {},
                  GeminiConfiguration configuration = GeminiConfiguration::load(),
                  std::shared_ptr<HttpClient> http = HttpClient::shared());

  // Sends the contents and calls `callback` exactly once: on the HTTP worker
  // thread, or at once on the calling thread when the request is refused before
  // anything is sent (missing key, bad model name, unusable image).
  //
  // The answer is a success when its first candidate finished with "STOP", with
  // no reason, or with "MAX_TOKENS" while it holds text (the partial answer is
  // kept). A block reason, or no candidate at all, is promptBlocked; any other
  // finish reason, or "MAX_TOKENS" without text, is responseStoppedEarly.
  // Cancellation ends in internalError with URLError::cancelled (-999).
  void generateContent(std::vector<ModelContent> contents, CancellationToken token,
                       Callback callback) const;

  // The same as a task: `onMain` runs once on the main queue, and the task is
  // finished once the result is posted there. Cancelling the task aborts the
  // request, which then ends in internalError with code -999.
  Task generateContent(std::vector<ModelContent> contents, Callback onMain) const;

  const std::string& modelName() const { return modelName_; }
  const ModelBackend& backend() const { return backend_; }
  const GenerationConfig& generationConfig() const { return generationConfig_; }
  const std::vector<SafetySetting>& safetySettings() const { return safetySettings_; }
  const RequestOptions& requestOptions() const { return requestOptions_; }

 private:
  std::variant<HttpRequest, GenerateContentError> makeRequest(
      const std::vector<ModelContent>& contents) const;
  std::vector<std::string> secrets() const;

  std::string modelName_;
  ModelBackend backend_;
  GenerationConfig generationConfig_;
  std::vector<SafetySetting> safetySettings_;
  std::optional<ModelContent> systemInstruction_;
  RequestOptions requestOptions_;
  GeminiConfiguration configuration_;
  std::shared_ptr<HttpClient> http_;
};

// How an HTTP result of a generateContent request reads; exposed for tests.
GenerativeModel::Result interpretGenerateContentResult(const HttpResult& result,
                                                       const std::vector<std::string>& secrets);

}  // namespace tz
