#pragma once

#include <optional>
#include <span>
#include <vector>

#include "app/files/files.h"
#include "chat/model/message.h"
#include "graphics/image.h"
#include "services/gemini/model_content.h"

namespace tz {

// The largest image sent, in pixels on each side; larger ones are scaled down.
inline constexpr double kMaxRequestImagePixels = 1024;
// Sent images are JPEG of this quality.
inline constexpr double kRequestImageQuality = 0.8;

// The conversation so far followed by the new message: one text content per
// message, role "model" for the model's messages and "user" for the others
// (hidden and predefined ones included), holding the message's prompt. An
// image of an earlier message is not sent again; only its prompt is.
std::vector<ModelContent> conversationContents(std::span<const Message> history,
                                               const Message& message);

// The image as a request part: scaled down to fit kMaxRequestImagePixels on
// each side (never enlarged), upright, as JPEG. Nothing when it cannot be
// encoded.
std::optional<InlineDataPart> requestImagePart(const Image& image);

// The one content of a message with an image: role "user", parts [prompt,
// image]. The image is read from the attachment's file in its folder; nothing
// when the message has no image or its file cannot be read or decoded.
std::optional<ModelContent> imageMessageContent(const Message& message, const Files& files);

}  // namespace tz
