/*
 * Turns saved messages and image attachments into request contents. History is copied as text, one
 * prompt per message. An attachment is read from disk, decoded, scaled and encoded, and a failure
 * at any of those steps gives nothing instead of throwing.
 */
#include "chat/conversation/request_contents.h"

#include "app/images/image_processing.h"
#include "foundation/error.h"

namespace tz {

std::vector<ModelContent> conversationContents(std::span<const Message> history,
                                               const Message& message) {
  std::vector<ModelContent> contents;
  // One slot for each history message, plus one for the new message.
  contents.reserve(history.size() + 1);
  auto add = [&contents](const Message& each) {
    contents.emplace_back(std::string(rawValue(each.role)), each.prompt());
  };
  for (const auto& each : history) add(each);
  add(message);
  return contents;
}

std::optional<InlineDataPart> requestImagePart(const Image& image) {
  if (!image.hasBitmap()) return std::nullopt;
  Image scaled = downscaledToFit(image, Size{kMaxRequestImagePixels, kMaxRequestImagePixels});
  try {
    // An encoding error becomes nothing, so imageMessageContent gives nothing as well.
    return InlineDataPart{"image/jpeg", scaled.jpegData(kRequestImageQuality)};
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<ModelContent> imageMessageContent(const Message& message, const Files& files) {
  if (!message.image) return std::nullopt;
  Data bytes;
  try {
    // The path is checked to stay inside its folder before anything is read.
    bytes = files.readData(message.image->path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  auto image = Image::decodeOrNil(bytes);
  if (!image) return std::nullopt;
  auto part = requestImagePart(*image);
  if (!part) return std::nullopt;
  // The prompt comes first and the image second, both in the message's single user content.
  return ModelContent("user", {TextPart{message.prompt()}, std::move(*part)});
}

}  // namespace tz
