#pragma once

// Qt types are forward-declared so no Qt header leaks from here.

#include "graphics/color.h"
#include "swiftui/node.h"

class QPainter;

namespace tz::render_support {

// Draws a declarative node whose text was laid out with TextLayout (rich and
// selectable text, text fields and editors): the selection highlight, the
// text or the placeholder, and the caret. False when the node has no layout.
bool drawLaidOutText(const ui::Node& node, QPainter& painter, UserInterfaceStyle style);

}  // namespace tz::render_support
