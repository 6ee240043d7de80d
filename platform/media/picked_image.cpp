/*
 * Loads an image file the user picked. It checks that the file exists, has a readable size within
 * the limits and can be decoded, and throws a MediaError with a message for the user at the first
 * check that fails. The reader applies the stored orientation and decodes images over the pixel
 * limit straight to a smaller size.
 */
#include "media/picked_image.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cmath>

#include "graphics/detail/qt_bridge.h"
#include "media/media_error.h"

namespace tz {

Image loadPickedImage(const std::filesystem::path& file, PickedImageLimits limits) {
  const std::string name = file.filename().string();
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw MediaError::make(MediaError::unreadableFile, "The file \"" + name + "\" was not found.");
  }
  const auto bytes = std::filesystem::file_size(file, error);
  if (error) {
    throw MediaError::make(MediaError::unreadableFile,
                           "The file \"" + name + "\" could not be read.");
  }
  if (bytes == 0) {
    throw MediaError::make(MediaError::emptyFile, "The file \"" + name + "\" is empty.");
  }
  if (bytes > limits.maxFileBytes) {
    throw MediaError::make(MediaError::notAnImage,
                           "The file \"" + name + "\" is too large to open.");
  }

  QImageReader reader(QString::fromStdString(file.string()));
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
    throw MediaError::make(MediaError::notAnImage, "The file \"" + name + "\" is not an image.");
  }
  const double pixels = static_cast<double>(size.width()) * size.height();
  if (pixels > static_cast<double>(limits.maxPixels)) {
    // Scaling by the square root keeps the aspect ratio. For example, an 8000 by 4000 image (32
    // million pixels) with a limit of 16 million gets a factor of about 0.707 and decodes at 5656
    // by 2828.
    const double factor = std::sqrt(static_cast<double>(limits.maxPixels) / pixels);
    reader.setScaledSize(QSize(std::max(1, static_cast<int>(size.width() * factor)),
                               std::max(1, static_cast<int>(size.height() * factor))));
  }
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull()) {
    throw MediaError::make(
        MediaError::notAnImage,
        "The image \"" + name + "\" could not be read: " + reader.errorString().toStdString());
  }
  auto bitmap = detail::bitmapFromQImage(decoded);
  // If the decoded image cannot be turned into a bitmap, it is reported as too large.
  if (!bitmap) {
    throw MediaError::make(MediaError::notAnImage, "The image \"" + name + "\" is too large.");
  }
  return Image(std::move(bitmap));
}

}  // namespace tz
