#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/path.h"

namespace tz {

// How a layer of an icon is painted: not at all, in the tint the icon is
// drawn with (its first palette colour), in the second palette colour, or in
// a colour of its own.
struct IconPaint {
  enum class Kind { none, primary, secondary, fixed };

  Kind kind = Kind::none;
  Color color;  // for fixed only

  bool isNone() const { return kind == Kind::none; }
};

enum class IconLineCap { butt, round, square };
enum class IconLineJoin { miter, round, bevel };

// One shape of an icon, drawn in order, later layers on top.
struct IconLayer {
  Path path;
  IconPaint fill;
  IconPaint stroke;
  double lineWidth = 1;
  IconLineCap lineCap = IconLineCap::butt;
  IconLineJoin lineJoin = IconLineJoin::miter;
  double opacity = 1;
  double blur = 0;  // Gaussian blur radius in points
  bool evenOdd = false;
  // Drawn alone in one colour, the layer erases what lies beneath it within
  // the icon (a glyph cut out of a filled circle); drawn with a palette of two
  // colours it is painted in its own paint instead.
  bool knockout = false;
};

// A picture of the app made of vector layers, in points with the origin at
// the top left, at its natural size.
struct VectorIcon {
  Size size;
  std::vector<IconLayer> layers;
};

// Reads an icon file:
//   {"size": [w, h], "layers": [{<shape>, "fill": paint, "stroke": paint,
//    "lineWidth": n, "lineCap": "butt"|"round"|"square",
//    "lineJoin": "miter"|"round"|"bevel", "opacity": n, "blur": n,
//    "evenOdd": bool, "knockout": bool}, ...]}
// where <shape> is one of "path": path data (parsePathData),
// "circle": [cx, cy, r], "ellipse": [cx, cy, rx, ry] or
// "rect": [x, y, w, h] / [x, y, w, h, cornerRadius], and a paint is
// "primary", "secondary" or a "#RRGGBB[AA]" colour. A layer needs a shape and
// a fill or a stroke. nullopt for any other form.
std::optional<VectorIcon> parseVectorIcon(std::string_view json);

}  // namespace tz
