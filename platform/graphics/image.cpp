/*
 * Decodes bytes into an Image, keeping the stored pixels and recording the file's orientation
 * instead of turning them, and encodes an Image's upright pixels to PNG or JPEG. Decoding and
 * encoding go through Qt's image reader and writer over in-memory buffers. The other methods make
 * new images from the shared bitmap (oriented size, upright copy, crop, resample), keeping scale
 * and orientation unless the method exists to change them. Failures in decode and encode throw
 * Error in Image::kErrorDomain.
 */
#include "graphics/image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "foundation/error.h"
#include "graphics/detail/qt_bridge.h"

namespace tz {
namespace {

ImageOrientation orientationFromQt(QImageIOHandler::Transformations t) {
  switch (static_cast<int>(t)) {
    case QImageIOHandler::TransformationMirror:
      return ImageOrientation::upMirrored;
    case QImageIOHandler::TransformationRotate180:
      return ImageOrientation::down;
    case QImageIOHandler::TransformationFlip:
      return ImageOrientation::downMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:  // a transpose
      return ImageOrientation::leftMirrored;
    case QImageIOHandler::TransformationRotate90:
      return ImageOrientation::right;
    case QImageIOHandler::TransformationMirrorAndRotate90:
      return ImageOrientation::rightMirrored;
    case QImageIOHandler::TransformationRotate270:
      return ImageOrientation::left;
    // Any other value, including no transformation, reads as up.
    default:
      return ImageOrientation::up;
  }
}

// Megabytes, as QImageReader::setAllocationLimit takes them.
constexpr int kDecodeAllocationLimitMegabytes = 512;

// NaN, infinite, zero or negative scales become 1, so size() never divides by zero: a scale of -2
// gives 1.
double sanitizedScale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1; }

std::vector<std::uint8_t> encode(const Image& image, const char* format, int quality) {
  if (!image.hasBitmap()) {
    throw Error::described(Image::kErrorDomain, Image::noBitmap,
                           "The image has no pixels to encode.");
  }
  QImage upright = detail::uprightQImage(image);
  // JPEG stores no alpha, so the pixels are first converted to 24-bit RGB.
  if (std::string(format) == "jpeg") upright = upright.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(upright)) {
    throw Error::described(Image::kErrorDomain, Image::encodeFailed,
                           "The image could not be encoded: " + writer.errorString().toStdString());
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace

Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, ImageOrientation orientation)
    : bitmap_(std::move(bitmap)), scale_(sanitizedScale(scale)), orientation_(orientation) {}

bool orientationSwapsSides(ImageOrientation orientation) {
  switch (orientation) {
    case ImageOrientation::left:
    case ImageOrientation::right:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
      return true;
    default:
      return false;
  }
}

Image Image::decode(const std::vector<std::uint8_t>& data, double scale) {
  if (data.empty()) {
    throw Error::described(kErrorDomain, decodeFailed, "The image data is empty.");
  }
  // The reader needs a QIODevice, so the bytes are copied into a QByteArray for a read-only
  // QBuffer.
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // Room for the largest camera photos (about 130 megapixels); larger claims
  // are refused before any memory is taken.
  static const bool limitSet = [] {
    QImageReader::setAllocationLimit(kDecodeAllocationLimitMegabytes);
    return true;
  }();
  (void)limitSet;
  QImageReader reader(&buffer);
  // Pixels are kept as stored; the file's turn is read from transformation() below and kept as the
  // Image's orientation.
  reader.setAutoTransform(false);
  QImage decoded;
  if (!reader.read(&decoded) || decoded.isNull()) {
    throw Error::described(
        kErrorDomain, decodeFailed,
        "The image data could not be read: " + reader.errorString().toStdString());
  }
  auto bitmap = detail::bitmapFromQImage(decoded);
  // A null bitmap from the conversion is reported as too large.
  if (!bitmap) {
    throw Error::described(kErrorDomain, decodeFailed, "The image is too large.");
  }
  return Image(std::move(bitmap), scale, orientationFromQt(reader.transformation()));
}

std::optional<Image> Image::decodeOrNil(const std::vector<std::uint8_t>& data, double scale) {
  try {
    // Only Error is caught; any other exception still passes out.
    return decode(data, scale);
  } catch (const Error&) {
    return std::nullopt;
  }
}

Size Image::size() const {
  const double w = pixelWidth() / scale_;
  const double h = pixelHeight() / scale_;
  // For example, 400 x 300 pixels at scale 2 give 200 x 150 points, and 150 x 200 when the
  // orientation is right.
  return orientationSwapsSides(orientation_) ? Size{h, w} : Size{w, h};
}

Image Image::normalized() const {
  // An image with no bitmap or one already upright is returned as is, sharing its bitmap.
  if (!bitmap_ || orientation_ == ImageOrientation::up) return *this;
  return Image(detail::bitmapFromQImage(detail::uprightQImage(*this)), scale_,
               ImageOrientation::up);
}

std::optional<Image> Image::croppingBitmap(const Rect& pixelRect) const {
  if (!bitmap_) return std::nullopt;
  const Rect bounds(0, 0, bitmap_->width, bitmap_->height);
  // Fractional edges grow outwards before the cut: (-0.5, 1.2, 3, 2) becomes (-1, 1, 4, 3), then
  // (0, 1, 3, 3) inside the bitmap.
  const Rect area = pixelRect.integral().intersection(bounds);
  // An empty intersection comes back as the null rectangle, which isEmpty also rejects.
  if (area.isEmpty() || !area.isFinite()) return std::nullopt;
  const int x0 = static_cast<int>(area.minX());
  const int y0 = static_cast<int>(area.minY());
  auto cropped = Bitmap::make(static_cast<int>(area.width()), static_cast<int>(area.height()));
  if (!cropped) return std::nullopt;
  for (int y = 0; y < cropped->height; ++y) {
    // Start of source row y0 + y at column x0, with 4 bytes per pixel; each pass copies one whole
    // cropped row.
    const std::uint8_t* from = bitmap_->bytes.data() +
                               static_cast<std::size_t>(y0 + y) * bitmap_->bytesPerRow() +
                               static_cast<std::size_t>(x0) * 4;
    std::copy_n(from, cropped->bytesPerRow(),
                cropped->bytes.data() + static_cast<std::size_t>(y) * cropped->bytesPerRow());
  }
  return Image(std::move(cropped), scale_, orientation_);
}

std::optional<Image> Image::scaledToPixelSize(int width, int height) const {
  // bitmapByteCount gives nothing for sizes not allowed, so those fail before Qt scales.
  if (!bitmap_ || !bitmapByteCount(width, height)) return std::nullopt;
  const QImage scaled = detail::wrapBitmap(*bitmap_).scaled(width, height, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation);
  auto bitmap = detail::bitmapFromQImage(scaled);
  if (!bitmap) return std::nullopt;
  return Image(std::move(bitmap), scale_, orientation_);
}

// A quality of -1 leaves the PNG writer at its default.
std::vector<std::uint8_t> Image::pngData() const { return encode(*this, "png", -1); }

std::vector<std::uint8_t> Image::jpegData(double quality) const {
  // NaN gives full quality; 0.855 becomes 86, and values outside 0..1 are clamped first.
  const double q = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 1.0;
  return encode(*this, "jpeg", static_cast<int>(std::lround(q * 100)));
}

}  // namespace tz
