#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"
#include "graphics/text_layout.h"

namespace tz {

// Where user space (0, 0) lies before any transform: the top-left corner with
// y growing down (image renderers), or the bottom-left corner with y growing
// up (raw bitmap contexts).
enum class BitmapOrigin { topLeft, bottomLeft };

// A drawing context over a BGRA bitmap (premultiplied alpha, 8 bits per
// component, width x 4 bytes per row, top row first in memory). Drawing goes
// through the current transformation matrix (CTM) in user space.
// Images and text are never drawn mirrored: when user space is flipped
// relative to the bitmap, they are turned upright within their rectangle.
class BitmapContext {
 public:
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  // A context over caller memory of `byteCount` bytes, which must hold
  // width x height x 4 bytes and outlive the context. Nothing when a side is
  // not positive, the sizes overflow, or the buffer is too small.
  static std::unique_ptr<BitmapContext> create(std::uint8_t* data, std::size_t byteCount, int width,
                                               int height,
                                               BitmapOrigin origin = BitmapOrigin::bottomLeft);
  // A context over zeroed (transparent) memory of its own.
  static std::unique_ptr<BitmapContext> create(int width, int height,
                                               BitmapOrigin origin = BitmapOrigin::topLeft);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytesPerRow() const { return static_cast<std::size_t>(width_) * 4; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  BitmapOrigin origin() const { return origin_; }

  // Dynamic colours are resolved for this style (unspecified by default).
  void setUserInterfaceStyle(UserInterfaceStyle style) { style_ = style; }
  UserInterfaceStyle userInterfaceStyle() const { return style_; }

  // The transform from user space to the bitmap's base space (see BitmapOrigin).
  AffineTransform ctm() const { return state_.ctm; }
  void concatenate(const AffineTransform& transform);
  void translateBy(double dx, double dy);
  void scaleBy(double sx, double sy);
  void rotateBy(double angle);
  // The text matrix is kept for callers that track it; text itself is always
  // drawn upright (see above).
  void setTextMatrix(const AffineTransform& matrix) { state_.textMatrix = matrix; }
  AffineTransform textMatrix() const { return state_.textMatrix; }

  // Saves and restores CTM, colours, line width and clip.
  void saveState();
  void restoreState();

  void setFillColor(const Color& color) { state_.fillColor = color; }
  void setStrokeColor(const Color& color) { state_.strokeColor = color; }
  void setLineWidth(double width) { state_.lineWidth = width; }
  // Square caps and bevel joins until set.
  void setLineCap(LineCap cap) { state_.lineCap = cap; }
  void setLineJoin(LineJoin join) { state_.lineJoin = join; }
  Color fillColor() const { return state_.fillColor; }

  void fill(const Rect& rect);
  void fill(const Path& path, bool evenOdd = false);
  void stroke(const Path& path);
  // Makes the pixels of the rect transparent.
  void clear(const Rect& rect);
  void clip(const Path& path);

  // Draws the image's upright pixels scaled into the rect.
  void drawImage(const Image& image, const Rect& rect);
  // Draws the text with its first line at the rect's top, wrapped at its width.
  void drawText(const AttributedString& text, const Rect& rect);
  // Draws laid-out text with the top-left of its box at `origin`.
  void drawTextLayout(const TextLayout& layout, Point origin);

  // An image of the current pixels (a copy), with the given scale.
  Image makeImage(double scale = 1) const;

 private:
  struct State {
    AffineTransform ctm;
    AffineTransform textMatrix;
    Color fillColor = Color::black();
    Color strokeColor = Color::black();
    double lineWidth = 1;
    LineCap lineCap = LineCap::square;
    LineJoin lineJoin = LineJoin::bevel;
    std::vector<Path> clipPaths;  // in bitmap pixels, intersected
  };
  struct Painter;

  BitmapContext(std::uint8_t* data, int width, int height, BitmapOrigin origin,
                std::vector<std::uint8_t> owned);
  // Base space to bitmap pixels: identity, or a flip for bottom-left origin.
  AffineTransform baseTransform() const;
  AffineTransform deviceTransform() const { return state_.ctm.concatenating(baseTransform()); }

  std::vector<std::uint8_t> owned_;
  std::uint8_t* data_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  BitmapOrigin origin_ = BitmapOrigin::topLeft;
  UserInterfaceStyle style_ = UserInterfaceStyle::unspecified;
  State state_;
  std::vector<State> saved_;
  std::unique_ptr<Painter> painter_;
};

}  // namespace tz
