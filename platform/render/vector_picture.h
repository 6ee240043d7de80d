#pragma once

#include <optional>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"

namespace tz {

// How a layer of a vector picture is painted: not at all, in the first
// palette colour (the tint), in the second one (the tint when there is no
// second), or in a colour of its own.
struct VectorPaint {
  enum class Kind { none, primary, secondary, fixed };
  Kind kind = Kind::none;
  Color color;  // fixed only
};

enum class VectorLineCap { butt, round, square };
enum class VectorLineJoin { miter, round, bevel };

// One shape of a picture, drawn in order over the ones before it.
struct VectorLayer {
  Path path;
  VectorPaint fill;
  VectorPaint stroke;
  double lineWidth = 1;
  VectorLineCap lineCap = VectorLineCap::butt;
  VectorLineJoin lineJoin = VectorLineJoin::miter;
  double opacity = 1;
  double blur = 0;  // blur radius in the picture's points
  bool evenOdd = false;
  // With one colour the layer erases what lies beneath it (a glyph cut out
  // of a disc); with two it is painted in its own paint.
  bool knockout = false;
};

// A picture of vector layers in points, origin at the top left.
struct VectorPicture {
  Size size;
  std::vector<VectorLayer> layers;
};

// The picture scaled to fit `size` points (keeping its proportions, centred)
// at `scale` pixels per point, transparent around it. Nothing for a picture
// or size without area, or a scale that is not a positive number.
std::optional<Image> renderVectorPicture(const VectorPicture& picture, const Size& size,
                                         double scale, const Color& primary,
                                         std::optional<Color> secondary = std::nullopt);

}  // namespace tz
