#pragma once

#include <string>

#include "graphics/color.h"
#include "text/tex_renderer.h"

namespace tz::detail {

// Draws MathJax's SVG of a formula typeset at `fontSize` points, tinted with
// `color`, at `pixelsPerPoint`. Throws Error when the SVG cannot be drawn.
TexImage drawFormulaSvg(const std::string& svg, double fontSize, const Color& color,
                        double pixelsPerPoint);

}  // namespace tz::detail
