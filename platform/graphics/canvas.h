#pragma once

#include <optional>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"
#include "graphics/text_layout.h"

namespace tz {

// A gradient in the canvas's current coordinates.
struct Gradient {
  enum class Kind { linear, radial };
  struct Stop {
    Color color;
    double location = 0;  // 0..1
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  Kind kind = Kind::linear;
  std::vector<Stop> stops;
  Point start;  // linear: from here to `end`
  Point end;
  Point center;  // radial: from the centre out to `radius`
  double radius = 0;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// What a fill or stroke paints with: one colour or a gradient. Colours are
// drawn as given (resolve dynamic colours first).
struct Paint {
  Color color = Color::black();
  std::optional<Gradient> gradient;

  Paint() = default;
  Paint(const Color& color) : color(color) {}                  // NOLINT: a colour is a paint
  Paint(Gradient gradient) : gradient(std::move(gradient)) {}  // NOLINT
  friend bool operator==(const Paint&, const Paint&) = default;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
  double lineWidth = 1;
  LineCap cap = LineCap::square;
  LineJoin join = LineJoin::bevel;
};

// How a layer's picture joins what lies below it.
enum class CanvasBlendMode {
  normal,
  destinationOut,  // cuts the picture's shape out of what lies below
  destinationIn,   // keeps what lies below only where the picture paints
};

struct CanvasShadow {
  Color color;
  double radius = 0;  // blur, in the canvas's coordinates
  Size offset;        // in the canvas's coordinates
};

// A transparency layer: everything drawn between beginLayer and endLayer is
// one picture, composited at the end with these options.
struct LayerOptions {
  double opacity = 1;
  CanvasBlendMode blendMode = CanvasBlendMode::normal;
  double blurRadius = 0;               // the picture is blurred (canvas coordinates)
  std::optional<CanvasShadow> shadow;  // drawn beneath the picture
  // Where the layer's drawing lies (canvas coordinates), when the caller
  // knows: the layer's picture need be no larger.
  std::optional<Rect> bounds;
};

struct ImageDrawOptions {
  std::optional<Rect> source;  // the part of the image, in its points
  double opacity = 1;
  std::optional<Color> tint;  // draws the image's alpha in this colour
};

// A surface views draw on. Coordinates start as the surface's own (points);
// transforms and clips apply to what follows until the matching restore.
// Implementations: the renderer's (pixels) and recorders in tests.
class Canvas {
 public:
  virtual ~Canvas() = default;

  // State: the transform, the clip and the alpha.
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void concat(const AffineTransform& transform) = 0;
  void translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
  void scale(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }
  // From the current coordinates to the surface's.
  virtual AffineTransform transform() const = 0;
  virtual void clipToRect(const Rect& rect) = 0;
  virtual void clipToPath(const Path& path) = 0;
  // What may still be painted, in the current coordinates: the clip (and the
  // region being redrawn) mapped back; views skip what lies outside it.
  virtual Rect clipBounds() const = 0;
  // Multiplies the alpha of what follows.
  virtual void setAlpha(double alpha) = 0;

  virtual void fillPath(const Path& path, const Paint& paint) = 0;
  virtual void strokePath(const Path& path, const Paint& paint, const StrokeStyle& style) = 0;
  void fillRect(const Rect& rect, const Paint& paint) { fillPath(Path::rect(rect), paint); }
  virtual void drawImage(const Image& image, const Rect& rect,
                         const ImageDrawOptions& options = {}) = 0;
  // Text with its top-left at the rect's origin, wrapped at its width
  // (infinite: not wrapped); dynamic colours resolved for `style`.
  virtual void drawText(const AttributedString& text, const Rect& rect,
                        UserInterfaceStyle style) = 0;
  // A laid-out text with the top-left of its box at `origin`: run
  // backgrounds, glyphs, inline images, underlines and strikethroughs.
  virtual void drawTextLayout(const TextLayout& layout, Point origin, UserInterfaceStyle style) = 0;

  virtual void beginLayer(const LayerOptions& options) = 0;
  virtual void endLayer() = 0;
  // Paints, inside `shape`, a blur of what has been drawn beneath it so far
  // in the current layer; a canvas that cannot read its pixels leaves it out.
  virtual void drawBackdropBlur(const Path& shape, double radius) = 0;

  // How many surface units one unit of the current coordinates spans.
  double lengthScale() const;
};

}  // namespace tz
