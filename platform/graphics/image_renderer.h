#pragma once

#include <functional>
#include <optional>

#include "graphics/bitmap_context.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// Renders an image of `size` points at `scale` pixels per point: `draw` gets a
// transparent, top-left-origin context whose user space is in points. The
// pixel size is size x scale, rounded. Nothing when that leaves no pixel or
// is not a drawable size (NaN, infinite, too large).
std::optional<Image> renderImage(const Size& size, double scale,
                                 const std::function<void(BitmapContext&)>& draw);

}  // namespace tz
