#pragma once

#include <optional>

#include "uikit/input_event.h"

class QKeyEvent;
class QWheelEvent;

namespace tz::render_support {

// A desktop key press as the window passes it on: named keys by code,
// printable text as characters, control combinations with their letter.
KeyEvent translateKey(const QKeyEvent& event);

// Points one wheel notch scrolls: three lines of 16 points.
inline constexpr double kPointsPerWheelNotch = 3 * 16;

// A wheel or touchpad event at `location` (window points): touchpad pixel
// deltas as they are, wheel notches as kPointsPerWheelNotch each; positive dy
// moves the content up. None when it moves nothing.
std::optional<ScrollWheelEvent> translateWheel(const QWheelEvent& event, const Point& location,
                                               double timestamp);

}  // namespace tz::render_support
