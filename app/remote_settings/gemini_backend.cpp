/*
 * Maps each GeminiBackend case to its raw string through one pair table. The raw-value lookups,
 * the JSON encoder and the JSON decoder all read that table, so they always agree.
 */
#include "app/remote_settings/gemini_backend.h"

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

constexpr std::pair<GeminiBackend, std::string_view> kBackends[] = {
    {GeminiBackend::googleAI, "google_ai"},
    {GeminiBackend::vertexAI, "vertex_ai"},
};

}  // namespace

std::string_view rawValue(GeminiBackend backend) { return rawValueIn(kBackends, backend); }

std::optional<GeminiBackend> geminiBackendFromRawValue(std::string_view raw) {
  return caseIn(kBackends, raw);
}

void to_json(Json& json, const GeminiBackend& backend) { json = std::string(rawValue(backend)); }

void from_json(const Json& json, GeminiBackend& backend) {
  // A non-string or unknown text throws from decodeCaseIn, with "gemini backend" in the message.
  backend = decodeCaseIn(kBackends, json, "gemini backend");
}

}  // namespace tz
