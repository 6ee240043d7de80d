#pragma once

// The picture a snapshot is drawn into (this library's .cpp files only).

#include <memory>

#include "graphics/bitmap.h"
#include "graphics/geometry.h"

class QImage;

namespace tz::render_support {

// Transparent pixels for a snapshot of `size` points at `scale` pixels per
// point. The pixels of the previous snapshot of the same size on this thread
// are cleared and used again once no image holds them, so a run of frames
// allocates no picture. Throws Error as snapshotCanvas does.
std::shared_ptr<Bitmap> snapshotPixels(const Size& size, double scale);

// A canvas that paints straight into `bitmap` (at the resolution text is
// laid out for); the bitmap must outlive it.
QImage canvasOver(Bitmap& bitmap);

// Makes sure what was painted on `canvas` is in `bitmap`: a no-op unless Qt
// moved the canvas to pixels of its own.
void keepPainted(const QImage& canvas, Bitmap& bitmap);

}  // namespace tz::render_support
