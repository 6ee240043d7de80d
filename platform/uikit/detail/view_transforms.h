#pragma once

#include "graphics/geometry.h"
#include "uikit/view.h"

namespace tz::detail {

// Model values are what a view will show; presented values what is drawn
// while it animates.
enum class ViewValues { model, presented };

// From a view's bounds coordinates to its superview's.
AffineTransform transformToSuperview(const UIView& view, ViewValues values);

}  // namespace tz::detail
