#include "app/resources/icon_rendering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmap_context.h"

namespace tz {

namespace {

// Blurs premultiplied BGRA pixels with three box passes each way, close to a
// Gaussian of that radius.
void blur(std::vector<std::uint8_t>& pixels, int width, int height, double radius) {
  int box = static_cast<int>(std::lround(radius / 1.7));
  if (box < 1) return;
  std::vector<std::uint8_t> scratch(pixels.size());
  auto pass = [&](const std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to,
                  bool horizontal) {
    int lines = horizontal ? height : width;
    int length = horizontal ? width : height;
    for (int line = 0; line < lines; ++line) {
      auto index = [&](int i) {
        int x = horizontal ? i : line, y = horizontal ? line : i;
        return (static_cast<std::size_t>(y) * width + x) * 4;
      };
      for (int channel = 0; channel < 4; ++channel) {
        int sum = 0;
        for (int i = -box; i <= box; ++i)
          sum += i >= 0 && i < length ? from[index(i) + channel] : 0;
        for (int i = 0; i < length; ++i) {
          to[index(i) + channel] = static_cast<std::uint8_t>(sum / (2 * box + 1));
          int out = i - box, in = i + box + 1;
          if (out >= 0) sum -= from[index(out) + channel];
          if (in < length) sum += from[index(in) + channel];
        }
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(pixels, scratch, true);
    pass(scratch, pixels, false);
  }
}

LineCap lineCapOf(IconLineCap cap) {
  switch (cap) {
    case IconLineCap::round:
      return LineCap::round;
    case IconLineCap::square:
      return LineCap::square;
    case IconLineCap::butt:
      break;
  }
  return LineCap::butt;
}

LineJoin lineJoinOf(IconLineJoin join) {
  switch (join) {
    case IconLineJoin::round:
      return LineJoin::round;
    case IconLineJoin::bevel:
      return LineJoin::bevel;
    case IconLineJoin::miter:
      break;
  }
  return LineJoin::miter;
}

Color paintColor(const IconPaint& paint, const IconPalette& palette, UserInterfaceStyle style) {
  switch (paint.kind) {
    case IconPaint::Kind::primary:
      return palette.primary.resolved(style);
    case IconPaint::Kind::secondary:
      return (palette.secondary ? *palette.secondary : palette.primary).resolved(style);
    case IconPaint::Kind::fixed:
      return paint.color;
    case IconPaint::Kind::none:
      break;
  }
  return Color::clear();
}

}  // namespace

Image renderIcon(const VectorIcon& icon, Size size, double scale, const IconPalette& palette,
                 UserInterfaceStyle style) {
  double widthPixels = std::round(size.width * scale);
  double heightPixels = std::round(size.height * scale);
  if (!(widthPixels >= 1 && heightPixels >= 1 && widthPixels <= 16384 && heightPixels <= 16384) ||
      icon.size.width <= 0 || icon.size.height <= 0) {
    return Image();
  }
  int width = static_cast<int>(widthPixels), height = static_cast<int>(heightPixels);
  double sx = widthPixels / icon.size.width, sy = heightPixels / icon.size.height;
  bool monochrome = !palette.secondary.has_value();

  auto result = Bitmap::make(width, height);
  if (!result) return Image();
  std::vector<std::uint8_t>& target = result->bytes;

  for (const IconLayer& layer : icon.layers) {
    std::vector<std::uint8_t> pixels(target.size(), 0);
    auto context =
        BitmapContext::create(pixels.data(), pixels.size(), width, height, BitmapOrigin::topLeft);
    if (!context) continue;
    context->scaleBy(sx, sy);
    if (!layer.fill.isNone()) {
      Color color = paintColor(layer.fill, palette, style);
      context->setFillColor(color.withAlphaComponent(color.alpha() * layer.opacity));
      context->fill(layer.path, layer.evenOdd);
    }
    if (!layer.stroke.isNone()) {
      Color color = paintColor(layer.stroke, palette, style);
      context->setStrokeColor(color.withAlphaComponent(color.alpha() * layer.opacity));
      context->setLineWidth(layer.lineWidth);
      context->setLineCap(lineCapOf(layer.lineCap));
      context->setLineJoin(lineJoinOf(layer.lineJoin));
      context->stroke(layer.path);
    }
    context.reset();
    if (layer.blur > 0) blur(pixels, width, height, layer.blur * std::min(sx, sy));

    bool erase = layer.knockout && monochrome;
    for (std::size_t i = 0; i < target.size(); i += 4) {
      int alpha = pixels[i + 3];
      if (alpha == 0) continue;
      for (int channel = 0; channel < 4; ++channel) {
        int below = target[i + channel] * (255 - alpha) / 255;
        target[i + channel] =
            static_cast<std::uint8_t>(erase ? below : std::min(255, pixels[i + channel] + below));
      }
    }
  }
  return Image(std::move(result), scale);
}

Image renderIcon(const VectorIcon& icon, double scale, const IconPalette& palette,
                 UserInterfaceStyle style) {
  return renderIcon(icon, icon.size, scale, palette, style);
}

}  // namespace tz
