/*
 * Turns a share image into file bytes by its compression, and names the matching file extension.
 */
#include "app/sharing/share_content.h"

#include <exception>

namespace tz {

std::string ShareImageCompression::fileExtension() const {
  return kind == Kind::png ? "png" : "jpeg";
}

// An encoder that throws and one that returns no bytes both give nullopt, so callers can fall back
// to the image itself.
std::optional<Data> imageData(const Image& image, const ShareImageCompression& compression) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = compression.kind == ShareImageCompression::Kind::png
                ? image.pngData()
                : image.jpegData(compression.quality);
  } catch (const std::exception&) {
    return std::nullopt;  // nothing to encode
  }
  if (bytes.empty()) return std::nullopt;
  return Data(bytes.begin(), bytes.end());
}

}  // namespace tz
