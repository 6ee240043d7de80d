/*
 * Gathers the model service's credentials and address from environment variables and a JSON config
 * file, with the environment winning for each value. A missing file leaves every file value empty.
 * A file that exists but fails to parse, or does not hold an object, is recorded in
 * configFileProblem and then treated as empty, so the environment can still supply everything.
 */
#include "services/gemini/gemini_configuration.h"

#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"
#include "foundation/process_info.h"

namespace tz {
namespace {

// The environment wins; an empty variable counts as unset.
std::string pick(const char* variable, const Json& file, const char* key) {
  if (auto value = ProcessInfo::environment(variable); value && !value->empty()) return *value;
  // A key whose value is not a string, such as a number, is ignored just like an absent key.
  if (auto it = file.find(key); it != file.end() && it->is_string()) return it->get<std::string>();
  return {};
}

}  // namespace

GeminiConfiguration GeminiConfiguration::load() { return load(dataRoot() / "config.json"); }

GeminiConfiguration GeminiConfiguration::load(const std::filesystem::path& configFile) {
  GeminiConfiguration configuration;
  configuration.configFile = configFile;
  // Starts as an empty object so pick's lookups work when the file is absent or rejected; a parse
  // that throws never assigns it.
  Json file = Json::object();
  if (auto contents = FileManager::contents(configFile)) {
    try {
      file = parseJson(*contents);
      if (!file.is_object()) {
        configuration.configFileProblem = "it does not hold a JSON object";
        file = Json::object();
      }
    } catch (const std::exception&) {
      configuration.configFileProblem = "it is not valid JSON";
    }
  }
  configuration.apiKey = pick("TEZMO_GEMINI_API_KEY", file, "gemini_api_key");
  configuration.vertexProject = pick("TEZMO_VERTEX_PROJECT", file, "vertex_project");
  configuration.vertexToken = pick("TEZMO_VERTEX_TOKEN", file, "vertex_token");
  configuration.baseURL = pick("TEZMO_GEMINI_BASE_URL", file, "gemini_base_url");
  return configuration;
}

}  // namespace tz
