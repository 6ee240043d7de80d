/*
 * Builds message prompts, holds the process-wide opening messages, maps roles and types to raw
 * names through two tables, and encodes, decodes and hashes messages. The JSON stores roles and
 * types by raw name, while the hash uses their enum values. openingMessages is built from systemHi
 * and greeting, so all three share the same two messages and ids for the whole process.
 */
#include "chat/model/message.h"

#include <functional>

#include "app/resources/generated_strings.h"
#include "chat/model/json_fields.h"
#include "foundation/raw_value_table.h"
#include "foundation/uuid.h"
#include "utils/core/hashing.h"

namespace tz {
namespace {

// Each case is paired with its raw name; rawValueIn and caseIn look the pair up in either
// direction.
constexpr std::pair<Message::Role, std::string_view> kRoles[] = {
    {Message::Role::user, "user"},
    {Message::Role::model, "model"},
};

constexpr std::pair<Message::Type, std::string_view> kTypes[] = {
    {Message::Type::system, "system"},
    {Message::Type::generated, "generated"},
    {Message::Type::predefined, "predefined"},
};

}  // namespace

std::string applyContext(std::string_view context, std::string_view text) {
  // Only the first "%@" is replaced: context "Say: %@ (%@)" with text "hi" gives "Say: hi (%@)".
  std::size_t placeholder = context.find("%@");
  // With no placeholder the context is returned alone and `text` is not included.
  if (placeholder == std::string_view::npos) return std::string(context);
  std::string result;
  // The result is the context less the two placeholder bytes plus the text, so this reserve is
  // enough.
  result.reserve(context.size() + text.size());
  result.append(context.substr(0, placeholder));
  result.append(text);
  result.append(context.substr(placeholder + 2));
  return result;
}

std::string Message::prompt() const { return context ? applyContext(*context, text) : text; }

const Message& Message::systemHi() {
  // The id is drawn once, so every chat that copies this message carries the same id.
  static const Message message{
      UUID::random().uuidString(), Role::user, std::nullopt, "Hi", std::nullopt, Type::system};
  return message;
}

const Message& Message::greeting() {
  // The localized greeting is read on the first call only.
  static const Message message{UUID::random().uuidString(),
                               Role::model,
                               std::nullopt,
                               GeneratedStrings::Project::chatModelGreeting(),
                               std::nullopt,
                               Type::predefined};
  return message;
}

const std::vector<Message>& Message::openingMessages() {
  // Copies of the two statics, so their ids match those that systemHi and greeting return.
  static const std::vector<Message> messages{systemHi(), greeting()};
  return messages;
}

std::string_view rawValue(Message::Role role) { return rawValueIn(kRoles, role); }

std::string_view rawValue(Message::Type type) { return rawValueIn(kTypes, type); }

std::optional<Message::Role> messageRoleFromRawValue(std::string_view raw) {
  return caseIn(kRoles, raw);
}

std::optional<Message::Type> messageTypeFromRawValue(std::string_view raw) {
  return caseIn(kTypes, raw);
}

void to_json(Json& json, const Message::Role& role) { json = std::string(rawValue(role)); }

void from_json(const Json& json, Message::Role& role) {
  if (!json.is_string()) throwJsonDecodingError("Expected a string for a message role.");
  // get_ref needs a string value, which the check above ensures.
  auto parsed = messageRoleFromRawValue(json.get_ref<const std::string&>());
  if (!parsed) throwJsonDecodingError("Unknown message role.");
  role = *parsed;
}

void to_json(Json& json, const Message::Type& type) { json = std::string(rawValue(type)); }

void from_json(const Json& json, Message::Type& type) {
  if (!json.is_string()) throwJsonDecodingError("Expected a string for a message type.");
  auto parsed = messageTypeFromRawValue(json.get_ref<const std::string&>());
  if (!parsed) throwJsonDecodingError("Unknown message type.");
  type = *parsed;
}

void to_json(Json& json, const Message& message) {
  json = Json::object();
  json["id"] = message.id;
  json["role"] = message.role;
  // Unset context and image are left out; from_json reads a missing or null key as nothing.
  if (message.context) json["context"] = *message.context;
  json["text"] = message.text;
  if (message.image) json["image"] = *message.image;
  json["type"] = message.type;
}

void from_json(const Json& json, Message& message) {
  using namespace json_fields;
  object(json, "a message");
  Message decoded;
  decoded.id = requiredString(json, "id");
  decoded.role = decode<Message::Role>(required(json, "role"));
  // A missing or null context becomes nothing; a non-string context throws.
  decoded.context = optionalString(json, "context");
  decoded.text = requiredString(json, "text");
  if (const Json* image = optional(json, "image")) decoded.image = decode<ImageAttachment>(*image);
  decoded.type = decode<Message::Type>(required(json, "type"));
  message = std::move(decoded);
}

}  // namespace tz

std::size_t std::hash<tz::Message>::operator()(const tz::Message& message) const noexcept {
  std::size_t seed = std::hash<std::string>{}(message.id);
  // Role and type are hashed by their enum values, unlike the JSON, which uses their names.
  tz::hashCombine(seed, static_cast<std::size_t>(message.role));
  tz::hashCombine(seed, message.context.has_value());
  if (message.context) tz::hashCombine(seed, std::hash<std::string>{}(*message.context));
  tz::hashCombine(seed, std::hash<std::string>{}(message.text));
  tz::hashCombine(seed, message.image.has_value());
  if (message.image) tz::hashCombine(seed, std::hash<tz::ImageAttachment>{}(*message.image));
  tz::hashCombine(seed, static_cast<std::size_t>(message.type));
  return seed;
}
