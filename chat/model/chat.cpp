/*
 * Implements the chat model's queries over its message list, the making of new and placeholder
 * chats, JSON encoding and strict decoding of sources, metas and whole chats, and the std::hash
 * specializations. Each decoder fills a local value and move-assigns it to the output only at the
 * end. A throw from any json_fields reader therefore leaves the caller's object as it was.
 * decodeChat and decodeChatMetas are the entry points for whole files and reach the per-type
 * from_json functions through json_fields::decode.
 */
#include "chat/model/chat.h"

#include <algorithm>

#include "chat/model/json_fields.h"
#include "foundation/uuid.h"
#include "utils/core/hashing.h"

namespace tz {

std::vector<Message> Chat::visibleMessages() const {
  // The stored list is copied, not filtered in place, so `messages` keeps its system messages; an
  // empty chat gives an empty vector.
  std::vector<Message> visible;
  std::copy_if(messages.begin(), messages.end(), std::back_inserter(visible),
               [](const Message& message) { return message.type != Message::Type::system; });
  return visible;
}

void Chat::updateMetaMessage() {
  // A preview already set is kept, so repeated calls after new messages never replace it.
  if (meta.message) return;
  // Only generated user messages qualify, so the system "Hi" (role user, type system) is skipped
  // and never becomes the preview.
  auto first = std::find_if(messages.begin(), messages.end(),
                            [](const Message& message) { return message.isUserGenerated(); });
  if (first != messages.end()) meta.message = *first;
}

bool Chat::hasExchange() const {
  // Both kinds may sit anywhere and in any order; a chat holding only the opening system and
  // predefined messages has no exchange.
  bool user = std::any_of(messages.begin(), messages.end(),
                          [](const Message& message) { return message.isUserGenerated(); });
  bool model = std::any_of(messages.begin(), messages.end(),
                           [](const Message& message) { return message.isModelGenerated(); });
  return user && model;
}

Chat Chat::make(const std::function<Date()>& clock) {
  Chat chat;
  chat.meta.id = UUID::random().uuidString();
  // Two separate reads of the clock, so the modified date can be later than the created date by
  // the time between the calls.
  chat.meta.createdDate = clock();
  chat.meta.modifiedDate = clock();
  chat.meta.source = Source::chat();
  // A fresh chat has no messages, so this leaves the preview empty.
  chat.updateMetaMessage();
  return chat;
}

const Chat& Chat::empty(const std::function<Date()>& clock) {
  // A function-local static is initialized once, on the first call; the clocks passed to later
  // calls are never read.
  static const Chat chat = make(clock);
  return chat;
}

void to_json(Json& json, const Chat::Source& source) {
  if (auto mode = source.scanMode()) {
    json = Json{{"scan", Json{{"mode", *mode}}}};
  } else {
    json = Json{{"chat", Json::object()}};
  }
}

void from_json(const Json& json, Chat::Source& source) {
  using namespace json_fields;
  object(json, "a chat source");
  // Both keys are counted rather than testing one first, so an object with both or with neither is
  // rejected: {"scan": …, "chat": {}} counts 2 and throws.
  int cases = static_cast<int>(json.contains("scan")) + static_cast<int>(json.contains("chat"));
  if (cases != 1) throwJsonDecodingError("Invalid number of keys found, expected one.");
  if (json.contains("scan")) {
    const Json& values = object(json["scan"], "the scan source");
    source = Chat::Source::scan(decode<ScanMode>(required(values, "mode")));
  } else {
    // The "chat" value must still be an object, though nothing inside it is read.
    object(json["chat"], "the chat source");
    source = Chat::Source::chat();
  }
}

void to_json(Json& json, const Chat::Meta& meta) {
  json = Json::object();
  json["id"] = meta.id;
  json["createdDate"] = meta.createdDate;
  json["modifiedDate"] = meta.modifiedDate;
  // With no preview the key is omitted; from_json reads a missing or null "message" as none, so
  // the meta round-trips.
  if (meta.message) json["message"] = *meta.message;
  json["source"] = meta.source;
}

void from_json(const Json& json, Chat::Meta& meta) {
  using namespace json_fields;
  object(json, "a chat meta");
  Chat::Meta decoded;
  decoded.id = requiredString(json, "id");
  decoded.createdDate = decode<Date>(required(json, "createdDate"));
  decoded.modifiedDate = decode<Date>(required(json, "modifiedDate"));
  if (const Json* message = optional(json, "message")) decoded.message = decode<Message>(*message);
  decoded.source = decode<Chat::Source>(required(json, "source"));
  meta = std::move(decoded);
}

void to_json(Json& json, const Chat& chat) {
  json = Json::object();
  json["meta"] = chat.meta;
  json["messages"] = chat.messages;
}

void from_json(const Json& json, Chat& chat) {
  using namespace json_fields;
  object(json, "a chat");
  Chat decoded;
  decoded.meta = decode<Chat::Meta>(required(json, "meta"));
  const Json& messages = required(json, "messages");
  // Checked before the loop so that a value that is not an array fails with this message.
  if (!messages.is_array()) throwJsonDecodingError("Expected an array for \"messages\".");
  decoded.messages.reserve(messages.size());
  for (const Json& message : messages) decoded.messages.push_back(decode<Message>(message));
  chat = std::move(decoded);
}

Chat decodeChat(const Json& json) { return json_fields::decode<Chat>(json); }

std::vector<Chat::Meta> decodeChatMetas(const Json& json) {
  if (!json.is_array()) throwJsonDecodingError("Expected an array of chat metas.");
  std::vector<Chat::Meta> metas;
  metas.reserve(json.size());
  for (const Json& meta : json) metas.push_back(json_fields::decode<Chat::Meta>(meta));
  return metas;
}

}  // namespace tz

std::size_t std::hash<tz::Chat::Source>::operator()(const tz::Chat::Source& source) const noexcept {
  // The scan flag (1 for scan, 0 for chat) seeds the hash, and the mode is mixed in only for scan
  // sources.
  std::size_t seed = source.isScan();
  if (auto mode = source.scanMode()) tz::hashCombine(seed, std::hash<tz::ScanMode>{}(*mode));
  return seed;
}

std::size_t std::hash<tz::Chat::Meta>::operator()(const tz::Chat::Meta& meta) const noexcept {
  std::size_t seed = std::hash<std::string>{}(meta.id);
  tz::hashCombine(seed, std::hash<double>{}(meta.createdDate.timeIntervalSinceReferenceDate()));
  tz::hashCombine(seed, std::hash<double>{}(meta.modifiedDate.timeIntervalSinceReferenceDate()));
  // The presence flag is mixed in before the message, and every field compared by the defaulted ==
  // feeds the hash, so equal metas hash equally.
  tz::hashCombine(seed, meta.message.has_value());
  if (meta.message) tz::hashCombine(seed, std::hash<tz::Message>{}(*meta.message));
  tz::hashCombine(seed, std::hash<tz::Chat::Source>{}(meta.source));
  return seed;
}
