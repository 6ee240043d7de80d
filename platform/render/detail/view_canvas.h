#pragma once

#include "uikit/view.h"

class QImage;

namespace tz::render_support {

// The snapshot of a view as a Qt canvas (see view_snapshot.h).
QImage renderViewCanvas(UIView& view, double scale);

}  // namespace tz::render_support
