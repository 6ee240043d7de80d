/*
 * Turns the inputs of a generateContent call into the JSON request body. Each content becomes a
 * role plus a parts list through contentJson, with text as text and inline data base64-encoded
 * under inlineData; the optional sections are added only when they hold something.
 */
#include "services/gemini/request_encoding.h"

#include "foundation/json.h"

namespace tz {
namespace {

Json contentJson(const ModelContent& content) {
  Json parts = Json::array();
  for (const auto& part : content.parts) {
    if (const auto* text = std::get_if<TextPart>(&part)) {
      parts.push_back({{"text", text->text}});
    } else {
      const auto& data = std::get<InlineDataPart>(part);
      parts.push_back(
          {{"inlineData", {{"mimeType", data.mimeType}, {"data", base64Encode(data.data)}}}});
    }
  }
  Json json = Json::object();
  // An empty role is left out rather than sent as an empty string; the system instruction also
  // goes through here, so it carries no role when given none.
  if (!content.role.empty()) json["role"] = content.role;
  json["parts"] = std::move(parts);
  return json;
}

}  // namespace

std::string encodeGenerateContentRequest(const std::vector<ModelContent>& contents,
                                         const GenerationConfig& generationConfig,
                                         const std::vector<SafetySetting>& safetySettings,
                                         const std::optional<ModelContent>& systemInstruction) {
  Json body = Json::object();
  Json contentList = Json::array();
  for (const auto& content : contents) contentList.push_back(contentJson(content));
  body["contents"] = std::move(contentList);
  Json config = Json::object();
  if (generationConfig.maxOutputTokens)
    config["maxOutputTokens"] = *generationConfig.maxOutputTokens;
  // Only maxOutputTokens is written, so with it unset the generationConfig key is left out
  // altogether.
  if (!config.empty()) body["generationConfig"] = std::move(config);
  if (!safetySettings.empty()) {
    Json settings = Json::array();
    for (const auto& setting : safetySettings) {
      settings.push_back(
          {{"category", rawValue(setting.category)}, {"threshold", rawValue(setting.threshold)}});
    }
    body["safetySettings"] = std::move(settings);
  }
  if (systemInstruction) body["systemInstruction"] = contentJson(*systemInstruction);
  // Indent -1 gives compact text, ensure_ascii off keeps non-ASCII characters as UTF-8, and
  // replace substitutes invalid UTF-8 sequences instead of throwing.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tz
