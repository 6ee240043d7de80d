/*
 * Rasterises vector icons into premultiplied BGRA bitmaps and caches the results. renderIcon goes
 * through one process-wide DrawnIcons cache. The cache finds an earlier drawing by a cheap hash,
 * confirmed by a full comparison, and otherwise calls rasterizeIcon. rasterizeIcon draws each
 * layer into its own buffer, resolving paints against the palette and style, may blur it, and
 * composites it over the result. The cache holds the 96 most recently used drawings under a mutex.
 */
#include "app/resources/icon_rendering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/bitmap_context.h"
#include "graphics/box_blur.h"

namespace tz {

namespace {

// Blurs premultiplied BGRA pixels close to a Gaussian of that radius.
void blur(std::vector<std::uint8_t>& pixels, int width, int height, double radius) {
  // The box size is the radius divided by 1.7, rounded; a radius of 3.4 pixels gives boxes of 2.
  const int box = static_cast<int>(std::lround(radius / 1.7));
  boxBlur(pixels.data(), width, height, static_cast<std::size_t>(width) * 4, box,
          BoxBlurEdges::transparent, BoxBlurRounding::down);
}

Color paintColor(const IconPaint& paint, const IconPalette& palette, UserInterfaceStyle style) {
  switch (paint.kind) {
    case IconPaint::Kind::primary:
      return palette.primary.resolved(style);
    case IconPaint::Kind::secondary:
      // When the palette has no secondary colour, secondary paint uses the primary colour.
      return (palette.secondary ? *palette.secondary : palette.primary).resolved(style);
    case IconPaint::Kind::fixed:
      // A fixed paint keeps its own colour whatever the palette and style.
      return paint.color;
    case IconPaint::Kind::none:
      break;
  }
  return Color::clear();
}

Image rasterizeIcon(const VectorIcon& icon, Size size, double scale, const IconPalette& palette,
                    UserInterfaceStyle style) {
  double widthPixels = std::round(size.width * scale);
  double heightPixels = std::round(size.height * scale);
  // NaN sizes fail these comparisons too, and every rejected case returns an empty Image. Example:
  // 24×24 points at scale 3 gives 72×72 pixels.
  if (!(widthPixels >= 1 && heightPixels >= 1 && widthPixels <= 16384 && heightPixels <= 16384) ||
      icon.size.width <= 0 || icon.size.height <= 0) {
    return Image();
  }
  int width = static_cast<int>(widthPixels), height = static_cast<int>(heightPixels);
  // These factors convert icon units to pixels; a 24-unit icon drawn at 72 pixels gives 3.
  double sx = widthPixels / icon.size.width, sy = heightPixels / icon.size.height;
  bool monochrome = !palette.secondary.has_value();

  auto result = Bitmap::make(width, height);
  if (!result) return Image();
  std::vector<std::uint8_t>& target = result->bytes;

  for (const IconLayer& layer : icon.layers) {
    // Each layer gets its own zeroed buffer, so its blur spreads only that layer's pixels before
    // compositing.
    std::vector<std::uint8_t> pixels(target.size(), 0);
    auto context =
        BitmapContext::create(pixels.data(), pixels.size(), width, height, BitmapOrigin::topLeft);
    if (!context) continue;
    context->scaleBy(sx, sy);
    if (!layer.fill.isNone()) {
      Color color = paintColor(layer.fill, palette, style);
      // The layer's opacity multiplies the paint's own alpha.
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
    // The context is released before its buffer is blurred and read.
    context.reset();
    // The blur radius is in icon units and becomes pixels through the smaller of the two axis
    // factors.
    if (layer.blur > 0) blur(pixels, width, height, layer.blur * std::min(sx, sy));

    // Knockout layers erase what lies beneath only when there is no secondary colour; otherwise
    // they draw like any other layer.
    bool erase = layer.knockout && monochrome;
    for (std::size_t i = 0; i < target.size(); i += 4) {
      int alpha = pixels[i + 3];
      // A transparent premultiplied pixel is zero in every channel, so skipping it changes
      // nothing.
      if (alpha == 0) continue;
      for (int channel = 0; channel < 4; ++channel) {
        // This is premultiplied source-over: the target is scaled by the coverage the layer
        // leaves, then the layer is added, capped at 255. Example: below 200 with alpha 128 gives
        // 200*127/255 = 99, and a source of 100 makes 199.
        int below = target[i + channel] * (255 - alpha) / 255;
        target[i + channel] =
            static_cast<std::uint8_t>(erase ? below : std::min(255, pixels[i + channel] + below));
      }
    }
  }
  return Image(std::move(result), scale);
}

bool sameLayer(const IconLayer& a, const IconLayer& b) {
  const auto samePaint = [](const IconPaint& x, const IconPaint& y) {
    // Primary and secondary colours come from the palette, which matches compares separately, so
    // only fixed paints compare their colour here.
    return x.kind == y.kind && (x.kind != IconPaint::Kind::fixed || x.color == y.color);
  };
  return a.path == b.path && samePaint(a.fill, b.fill) && samePaint(a.stroke, b.stroke) &&
         a.lineWidth == b.lineWidth && a.lineCap == b.lineCap && a.lineJoin == b.lineJoin &&
         a.opacity == b.opacity && a.blur == b.blur && a.evenOdd == b.evenOdd &&
         a.knockout == b.knockout;
}

// One drawn icon and everything it was drawn from.
struct DrawnIcon {
  // The full inputs are stored beside the hash so that matches can catch a collision.
  std::size_t hash = 0;
  VectorIcon icon;
  Size size;
  double scale = 0;
  IconPalette palette;
  UserInterfaceStyle style = UserInterfaceStyle::unspecified;
  Image image;

  bool matches(std::size_t otherHash, const VectorIcon& otherIcon, Size otherSize,
               double otherScale, const IconPalette& otherPalette,
               UserInterfaceStyle otherStyle) const {
    return hash == otherHash && size == otherSize && scale == otherScale && style == otherStyle &&
           palette.primary == otherPalette.primary && palette.secondary == otherPalette.secondary &&
           icon.size == otherIcon.size &&
           std::equal(icon.layers.begin(), icon.layers.end(), otherIcon.layers.begin(),
                      otherIcon.layers.end(), sameLayer);
  }
};

// Cheap to compute; a match is confirmed by comparing everything.
std::size_t hashOf(const VectorIcon& icon, Size size, double scale) {
  // The hash covers size, scale, layer count, path points and line widths. Colours, palette and
  // style are left to matches.
  std::size_t hash = std::hash<double>()(size.width) ^ (std::hash<double>()(size.height) << 1);
  hash = hash * 31 + std::hash<double>()(scale);
  hash = hash * 31 + icon.layers.size();
  for (const IconLayer& layer : icon.layers) {
    hash = hash * 31 + layer.path.elements().size();
    for (const PathElement& element : layer.path.elements()) {
      for (const Point& point : element.points) {
        hash = hash * 31 + std::hash<double>()(point.x) + 7 * std::hash<double>()(point.y);
      }
    }
    hash = hash * 31 + std::hash<double>()(layer.lineWidth);
  }
  return hash;
}

// The icons drawn lately: the same icon is asked for by every message, row
// and tab that shows it, at each update.
class DrawnIcons {
 public:
  Image get(const VectorIcon& icon, Size size, double scale, const IconPalette& palette,
            UserInterfaceStyle style) {
    const std::size_t hash = hashOf(icon, size, scale);
    {
      std::lock_guard lock(mutex_);
      for (auto it = drawn_.begin(); it != drawn_.end(); ++it) {
        if (it->matches(hash, icon, size, scale, palette, style)) {
          // splice moves the hit to the front without invalidating it, so it->image is still
          // valid.
          drawn_.splice(drawn_.begin(), drawn_, it);
          return it->image;
        }
      }
    }
    // The icon is drawn with the lock released so other lookups aren't blocked. Two threads that
    // miss on the same icon both draw it, and both entries are kept.
    Image image = rasterizeIcon(icon, size, scale, palette, style);
    std::lock_guard lock(mutex_);
    drawn_.push_front({hash, icon, size, scale, palette, style, image});
    // Only the least recently used entry, at the back, is dropped once the list holds more than
    // 96.
    if (drawn_.size() > kKept) drawn_.pop_back();
    return image;
  }

 private:
  static constexpr std::size_t kKept = 96;
  std::mutex mutex_;
  std::list<DrawnIcon> drawn_;  // the most recently used first
};

}  // namespace

Image renderIcon(const VectorIcon& icon, Size size, double scale, const IconPalette& palette,
                 UserInterfaceStyle style) {
  // As a function-local static, there is one cache for the whole process, built on first use.
  static DrawnIcons drawn;
  return drawn.get(icon, size, scale, palette, style);
}

Image renderIcon(const VectorIcon& icon, double scale, const IconPalette& palette,
                 UserInterfaceStyle style) {
  // The icon's own size is the drawing size, so a 24×24 icon at scale 2 becomes 48×48 pixels.
  return renderIcon(icon, icon.size, scale, palette, style);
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
  // butt is also the result for any value outside the listed cases.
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
  // miter is also the result for any value outside the listed cases.
  return LineJoin::miter;
}

}  // namespace tz
