#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/geometry.h"

namespace tz {

// How a bitmap is turned to show upright: up is as stored; down is turned by
// 180 degrees; left and right by 90 degrees (left counter-clockwise, right
// clockwise, as a camera held on its side stores them); mirrored forms also
// flip horizontally.
enum class ImageOrientation {
  up,
  down,
  left,
  right,
  upMirrored,
  downMirrored,
  leftMirrored,
  rightMirrored
};

// An immutable image: a shared bitmap with a scale (pixels per point) and an
// orientation. An image without a bitmap is allowed; its size is zero.
class Image {
 public:
  static constexpr const char* kErrorDomain = "tz.graphics.image";
  enum ErrorCode { decodeFailed = 1, encodeFailed = 2, noBitmap = 3 };

  Image() = default;
  explicit Image(std::shared_ptr<const Bitmap> bitmap, double scale = 1,
                 ImageOrientation orientation = ImageOrientation::up);

  // Decodes PNG, JPEG (its stored orientation is kept) and the other formats
  // the machine reads. Throws Error(kErrorDomain, decodeFailed) for data that
  // is not a readable image.
  static Image decode(const std::vector<std::uint8_t>& data, double scale = 1);
  // The same, nothing instead of an error.
  static std::optional<Image> decodeOrNil(const std::vector<std::uint8_t>& data, double scale = 1);

  bool hasBitmap() const { return bitmap_ != nullptr; }
  const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }

  // The bitmap's own size in pixels, as stored (orientation not applied).
  int pixelWidth() const { return bitmap_ ? bitmap_->width : 0; }
  int pixelHeight() const { return bitmap_ ? bitmap_->height : 0; }
  // The displayed size in points: the oriented pixel size divided by the scale.
  Size size() const;

  Image withScale(double scale) const { return Image(bitmap_, scale, orientation_); }
  Image withOrientation(ImageOrientation orientation) const {
    return Image(bitmap_, scale_, orientation);
  }

  // The upright bitmap (orientation applied), same scale, orientation up.
  Image normalized() const;

  // A new image of the bitmap pixels in `pixelRect` (bitmap coordinates, top
  // row 0, orientation not applied), same scale and orientation. The rect is
  // made integral and cut to the bitmap; nothing when no pixel is left.
  std::optional<Image> croppingBitmap(const Rect& pixelRect) const;

  // The bitmap resampled smoothly to a pixel size; nothing for sizes that are
  // not positive or too large.
  std::optional<Image> scaledToPixelSize(int width, int height) const;

  // PNG and JPEG (quality 0..1) of the upright pixels. Throw
  // Error(kErrorDomain, noBitmap / encodeFailed).
  std::vector<std::uint8_t> pngData() const;
  std::vector<std::uint8_t> jpegData(double quality) const;

  friend bool operator==(const Image& a, const Image& b) {
    return a.bitmap_ == b.bitmap_ && a.scale_ == b.scale_ && a.orientation_ == b.orientation_;
  }

 private:
  std::shared_ptr<const Bitmap> bitmap_;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::up;
};

// True for left, right and their mirrored forms, whose width and height swap.
bool orientationSwapsSides(ImageOrientation orientation);

}  // namespace tz
