#pragma once

#include <filesystem>
#include <string>

namespace tz {

// Credentials and address of the model service. Each value comes from the
// environment when set there, else from the JSON object in the config file:
//   TEZMO_GEMINI_API_KEY   "gemini_api_key"   key of the Google AI backend
//   TEZMO_VERTEX_PROJECT   "vertex_project"   project of the Vertex AI backend
//   TEZMO_VERTEX_TOKEN     "vertex_token"     bearer token of the Vertex AI backend
//   TEZMO_GEMINI_BASE_URL  "gemini_base_url"  replaces the backend's https host
struct GeminiConfiguration {
  std::string apiKey;
  std::string vertexProject;
  std::string vertexToken;
  std::string baseURL;
  // Where the file values were looked for, named in errors.
  std::filesystem::path configFile;
  // Why the config file could not be used, when it exists but is unreadable.
  std::string configFileProblem;

  // From the environment and "<data root>/config.json".
  static GeminiConfiguration load();
  static GeminiConfiguration load(const std::filesystem::path& configFile);
};

}  // namespace tz
