#pragma once

#include <optional>
#include <string_view>

#include "foundation/json.h"

namespace tz {

// The chat model's backend, chosen by the remote settings.
enum class GeminiBackend { googleAI, vertexAI };

// "google_ai" or "vertex_ai".
std::string_view rawValue(GeminiBackend backend);
std::optional<GeminiBackend> geminiBackendFromRawValue(std::string_view raw);

// JSON: the raw value; anything else throws tz::Error.
void to_json(Json& json, const GeminiBackend& backend);
void from_json(const Json& json, GeminiBackend& backend);

}  // namespace tz
