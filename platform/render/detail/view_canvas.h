#pragma once

#include <memory>

#include "graphics/bitmap.h"
#include "uikit/view.h"

namespace tz::render_support {

// The snapshot of a view as pixels (see view_snapshot.h); they may be used
// again for the next snapshot once nobody holds them.
std::shared_ptr<Bitmap> renderViewPixels(UIView& view, double scale);

}  // namespace tz::render_support
