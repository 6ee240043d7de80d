#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/gemini/generation_config.h"
#include "services/gemini/model_content.h"
#include "services/gemini/safety_setting.h"

namespace tz {

// The JSON body of a generateContent request.
std::string encodeGenerateContentRequest(const std::vector<ModelContent>& contents,
                                         const GenerationConfig& generationConfig,
                                         const std::vector<SafetySetting>& safetySettings,
                                         const std::optional<ModelContent>& systemInstruction);

}  // namespace tz
