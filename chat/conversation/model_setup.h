#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/remote_settings/gemini_backend.h"
#include "services/gemini/generative_model.h"

namespace tz {

// Where and how the chat model's requests go. The defaults are the app's:
// credentials and address from the environment or the config file, the shared
// HTTP client, and 180 seconds for a whole request. Tests point it at a local
// server with a short time-out.
struct ModelConnection {
  static constexpr double kDefaultTimeoutSeconds = 180;

  // Nothing: GeminiConfiguration::load() when the model is made.
  std::optional<GeminiConfiguration> configuration;
  // Nothing: HttpClient::shared().
  std::shared_ptr<HttpClient> http;
  double timeoutSeconds = kDefaultTimeoutSeconds;
};

// The harm categories sexually explicit, harassment, hate speech and dangerous
// content, in this order, none blocked. Made once.
const std::vector<SafetySetting>& chatSafetySettings();

// Google AI, or Vertex AI in "us-central1".
ModelBackend modelBackend(GeminiBackend backend);

// The chat model: only the maximum of output tokens is set in its generation
// configuration, the chat safety settings, the given system instruction, and
// the connection's time-out.
std::shared_ptr<const GenerativeModel> makeChatModel(
    GeminiBackend backend, const std::string& modelName,
    const std::optional<ModelContent>& systemInstruction, std::int64_t maxOutputTokens,
    const ModelConnection& connection);

}  // namespace tz
