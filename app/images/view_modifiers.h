#pragma once

#include "swiftui/types.h"
#include "swiftui/view.h"

namespace tz {

// The text with the gradient painted through its glyphs: an overlay of the
// gradient, centred, masked by the same text.
ui::View foregroundGradient(const ui::View& text, const ui::LinearGradient& gradient);

// The view everywhere except where `mask` paints: the view masked by a full
// rectangle with the mask content, placed at `alignment`, cut out of it.
ui::View reverseMask(const ui::View& view, ui::Alignment alignment, const ui::View& mask);

// How a scroll view reacts when dragged past its ends.
enum class ScrollBounceBehavior { automatic, always, basedOnSize };

// Applies the bounce behaviour where the interface layer offers one, and
// returns the view unchanged where it does not. The interface layer's scroll
// views stop at their ends and never bounce, so no behaviour is needed for
// any of the three: content that fits stays put and longer content scrolls.
ui::View scrollBounceBehaviorIfAvailable(const ui::View& view, ScrollBounceBehavior behavior,
                                         ui::Axis axis = ui::Axis::vertical);

}  // namespace tz
