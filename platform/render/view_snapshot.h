#pragma once

#include <filesystem>
#include <optional>

#include "foundation/data.h"
#include "graphics/image.h"
#include "render/render_error.h"
#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {

// Draws a view and everything in it, as the screen would show it now
// (mid-animation values included): backgrounds, rounded corners, borders,
// shadows, images, label text, alpha, clipping, transforms and blurs. Hidden
// views are skipped; the view itself is drawn even when hidden, and without
// its own position in its superview. Dynamic colours follow each view's
// traits. Pending layout runs first. Main queue only.
//
// A blur view shows a blurred copy of what was drawn beneath it within the
// same group (a view drawn apart because of its alpha or shadow starts a new
// group), with a tint of its style.

// The picture at `scale` pixels per point, transparent where nothing is
// drawn. Throws Error (domain kRenderErrorDomain) for a scale that is not a
// positive number or a view without area.
Image renderViewToImage(UIView& view, double scale);
// The same picture as PNG bytes.
Data renderViewToPNG(UIView& view, double scale);
// Writes the window as a PNG file (atomically) at the window's display scale,
// or at `scale` when given; a window that covers every pixel is written
// without alpha and with fast compression. Throws Error on failure.
void renderWindowToFile(UIWindow& window, const std::filesystem::path& path,
                        std::optional<double> scale = std::nullopt);

}  // namespace tz
