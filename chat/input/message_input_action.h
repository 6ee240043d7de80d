#pragma once

#include <optional>
#include <string>

#include "chat/model/image_attachment.h"

namespace tz {

// What the input bar reports to its host: a message to send (the trimmed
// text and the attached photo, if any) or a request to stop the answer
// being generated.
struct MessageInputAction {
  enum class Kind { send, stopGenerating };

  Kind kind = Kind::send;
  std::string text;                      // send only
  std::optional<ImageAttachment> image;  // send only

  static MessageInputAction send(std::string text, std::optional<ImageAttachment> image) {
    return {Kind::send, std::move(text), std::move(image)};
  }
  static MessageInputAction stopGenerating() { return {Kind::stopGenerating, {}, std::nullopt}; }

  friend bool operator==(const MessageInputAction&, const MessageInputAction&) = default;
};

}  // namespace tz
