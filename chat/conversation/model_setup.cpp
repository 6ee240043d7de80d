/*
 * Builds the chat's generative model from the remote settings and the connection. It maps the
 * backend choice, bounds the token limit, and falls back to the loaded configuration and the
 * shared HTTP client when the connection leaves them out.
 */
#include "chat/conversation/model_setup.h"

#include <algorithm>
#include <limits>

namespace tz {

const std::vector<SafetySetting>& chatSafetySettings() {
  // A function-local static, built on the first call; every model made afterwards gets this same
  // list.
  static const std::vector<SafetySetting> settings{
      {HarmCategory::sexuallyExplicit, HarmBlockThreshold::blockNone},
      {HarmCategory::harassment, HarmBlockThreshold::blockNone},
      {HarmCategory::hateSpeech, HarmBlockThreshold::blockNone},
      {HarmCategory::dangerousContent, HarmBlockThreshold::blockNone},
  };
  return settings;
}

ModelBackend modelBackend(GeminiBackend backend) {
  return backend == GeminiBackend::vertexAI ? ModelBackend::vertexAI("us-central1")
                                            : ModelBackend::googleAI();
}

std::shared_ptr<const GenerativeModel> makeChatModel(
    GeminiBackend backend, const std::string& modelName,
    const std::optional<ModelContent>& systemInstruction, std::int64_t maxOutputTokens,
    const ModelConnection& connection) {
  GenerationConfig generation;
  // Clamped so the int field can neither overflow nor drop below 1. For example, a remote value of
  // 0 becomes 1, and 5000000000 becomes 2147483647.
  generation.maxOutputTokens = static_cast<int>(
      std::clamp<std::int64_t>(maxOutputTokens, 1, std::numeric_limits<int>::max()));
  RequestOptions options;
  options.timeoutSeconds = connection.timeoutSeconds;
  return std::make_shared<const GenerativeModel>(
      modelName, modelBackend(backend), generation, chatSafetySettings(), systemInstruction,
      options, connection.configuration ? *connection.configuration : GeminiConfiguration::load(),
      connection.http ? connection.http : HttpClient::shared());
}

}  // namespace tz
