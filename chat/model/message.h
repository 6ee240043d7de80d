#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/model/image_attachment.h"
#include "foundation/json.h"

namespace tz {

// One turn of a conversation.
struct Message {
  // Who speaks; the raw value is also the role name sent to the model.
  enum class Role { user, model };
  // What kind of message it is.
  enum class Type {
    system,      // hidden: sent to the model with the history, never shown
    generated,   // really written by the user or answered by the model
    predefined,  // fixed text shown as a model message (the greeting)
  };
  // The side on which a message bubble stands; not stored.
  enum class Side { left, right };

  std::string id;  // upper-case UUID text
  Role role = Role::user;
  // A text with one "%@" that receives `text` when the prompt is built.
  std::optional<std::string> context;
  std::string text;
  std::optional<ImageAttachment> image;
  Type type = Type::generated;

  bool isModelGenerated() const { return role == Role::model && type == Type::generated; }
  bool isUserGenerated() const { return role == Role::user && type == Type::generated; }

  // What is sent to the model for this message: the context with its first
  // "%@" replaced by the text (as plain text; nothing else in the context is
  // interpreted), or the text alone when there is no context.
  std::string prompt() const;

  // The hidden opening message "Hi" of a home chat; made once per process.
  static const Message& systemHi();
  // The model's greeting ("chat.model.greeting" of the table "Project");
  // made once per process.
  static const Message& greeting();
  // [systemHi, greeting]: the messages every new home chat starts with.
  static const std::vector<Message>& openingMessages();

  friend bool operator==(const Message&, const Message&) = default;
};

std::string_view rawValue(Message::Role role);
std::string_view rawValue(Message::Type type);
std::optional<Message::Role> messageRoleFromRawValue(std::string_view raw);
std::optional<Message::Type> messageTypeFromRawValue(std::string_view raw);

// The context with its first "%@" replaced by `text` as plain text; the
// context unchanged when it has none.
std::string applyContext(std::string_view context, std::string_view text);

// JSON: "id", "role", "context" (only when set), "text", "image" (only when
// set), "type". Decoding throws tz::Error for a missing required key, a wrong
// type or a role or type that names no case.
void to_json(Json& json, const Message& message);
void from_json(const Json& json, Message& message);
void to_json(Json& json, const Message::Role& role);
void from_json(const Json& json, Message::Role& role);
void to_json(Json& json, const Message::Type& type);
void from_json(const Json& json, Message::Type& type);

}  // namespace tz

template <>
struct std::hash<tz::Message> {
  std::size_t operator()(const tz::Message& message) const noexcept;
};
