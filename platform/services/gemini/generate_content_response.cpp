/*
 * Turns the service's JSON answer into a GenerateContentResponse and joins a response's visible
 * text. Strings are moved out of the mutable parsed tree instead of copied. Any failure while
 * reading is turned into the single unreadable-answer error, whatever the cause: text that is not
 * JSON, a known field of the wrong type, or bad base64.
 */
#include "services/gemini/generate_content_response.h"

#include "foundation/json.h"
#include "services/gemini/generative_model_errors.h"

namespace tz {
namespace {

// Strings are moved out of the parsed document, which is thrown away after.
std::optional<std::string> takeText(Json& object, const char* key) {
  auto it = object.find(key);
  // Absent and JSON null both give nothing; a value that is not a string throws from get_ref and
  // ends as an unreadable answer.
  if (it == object.end() || it->is_null()) return std::nullopt;
  return std::move(it->get_ref<std::string&>());
}

ModelContent contentFromJson(Json& json) {
  ModelContent content;
  content.role = takeText(json, "role").value_or("");
  auto parts = json.find("parts");
  if (parts == json.end() || parts->is_null()) return content;
  auto& list = parts->get_ref<Json::array_t&>();
  content.parts.reserve(list.size());
  for (Json& part : list) {
    if (auto text = part.find("text"); text != part.end()) {
      auto thought = part.find("thought");
      // A missing thought flag means a visible part; a flag that is not a boolean throws.
      bool isThought = thought != part.end() && thought->get<bool>();
      content.parts.push_back(TextPart{std::move(text->get_ref<std::string&>()), isThought});
    } else if (auto inline_ = part.find("inlineData"); inline_ != part.end()) {
      // A decoding failure throws an Error here, which the parser's catch replaces with the
      // unreadable-answer error.
      auto bytes = base64Decode(inline_->at("data").get<std::string>());
      if (!bytes)
        throw Error::described(kModelServiceErrorDomain, kUnreadableAnswerCode, "bad base64");
      content.parts.push_back(InlineDataPart{inline_->at("mimeType").get<std::string>(), *bytes});
    }
    // Other kinds of parts (function calls ...) are not used by the app.
  }
  return content;
}

}  // namespace

std::optional<std::string> GenerateContentResponse::text() const {
  if (candidates.empty()) return std::nullopt;
  std::optional<std::string> joined;
  for (const auto& part : candidates.front().content.parts) {
    const auto* text = std::get_if<TextPart>(&part);
    // Thought parts are skipped, so a candidate holding only thoughts gives nothing rather than an
    // empty string.
    if (!text || text->thought) continue;
    if (!joined) joined.emplace();
    joined->append(text->text);
  }
  return joined;
}

GenerateContentResponse parseGenerateContentResponse(std::string_view body) {
  try {
    Json json = parseJson(body);
    if (!json.is_object()) throw std::runtime_error("not an object");
    GenerateContentResponse response;
    if (auto candidates = json.find("candidates"); candidates != json.end()) {
      for (Json& item : candidates->get_ref<Json::array_t&>()) {
        Candidate candidate;
        if (auto content = item.find("content"); content != item.end() && !content->is_null()) {
          candidate.content = contentFromJson(*content);
        }
        candidate.finishReason = takeText(item, "finishReason");
        response.candidates.push_back(std::move(candidate));
      }
    }
    if (auto feedback = json.find("promptFeedback");
        feedback != json.end() && !feedback->is_null()) {
      response.promptFeedback = PromptFeedback{takeText(*feedback, "blockReason"),
                                               takeText(*feedback, "blockReasonMessage")};
    }
    return response;
  } catch (const Error&) {
    throw unreadableAnswerError();
  } catch (const std::exception&) {
    throw unreadableAnswerError();
  }
}

}  // namespace tz
