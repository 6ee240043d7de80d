#include "app/sharing/share_content.h"

namespace tz {

std::string ShareImageCompression::fileExtension() const {
  return kind == Kind::png ? "png" : "jpeg";
}

std::optional<Data> imageData(const Image& image, const ShareImageCompression& compression) {
  auto bytes = compression.kind == ShareImageCompression::Kind::png
                   ? image.pngData()
                   : image.jpegData(compression.quality);
  if (bytes.empty()) return std::nullopt;
  return Data(bytes.begin(), bytes.end());
}

}  // namespace tz
