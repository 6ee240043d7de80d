#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/data.h"

namespace tz {

struct TextPart {
  std::string text;
  // Set on parts of an answer that hold the model's thinking, not its reply.
  bool thought = false;

  friend bool operator==(const TextPart&, const TextPart&) = default;
};

// Bytes with their MIME type ("image/jpeg"), sent as base64.
struct InlineDataPart {
  std::string mimeType;
  Data data;

  friend bool operator==(const InlineDataPart&, const InlineDataPart&) = default;
};

using ContentPart = std::variant<TextPart, InlineDataPart>;

// One turn of a conversation: role "user" or "model" and its parts in order.
struct ModelContent {
  std::string role;
  std::vector<ContentPart> parts;

  ModelContent() = default;
  ModelContent(std::string role, std::vector<ContentPart> parts)
      : role(std::move(role)), parts(std::move(parts)) {}
  // A content with one text part.
  ModelContent(std::string role, std::string text)
      : role(std::move(role)), parts{TextPart{std::move(text)}} {}

  friend bool operator==(const ModelContent&, const ModelContent&) = default;
};

}  // namespace tz
