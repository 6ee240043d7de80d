#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "uikit/view.h"
#include "uikit/visual_effect_view.h"

class QPainter;

namespace tz::render_support {

// Draws what a view of a known kind shows itself (a label's text, an image
// view's image, a button's background image, an activity indicator's wheel)
// in its bounds' coordinates, after its background and before its subviews.
void drawViewContents(QPainter& painter, const UIView& view, UserInterfaceStyle style);

// Where an image of `imageSize` points is drawn in `bounds` for a content mode.
Rect contentRect(UIViewContentMode mode, const Rect& bounds, const Size& imageSize);

// The colour laid over the blurred backdrop of a blur style.
Color blurTint(const UIBlurEffect& effect, UserInterfaceStyle style);

}  // namespace tz::render_support
