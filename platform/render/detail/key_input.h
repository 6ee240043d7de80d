#pragma once

// Qt types are forward-declared so no Qt header leaks from here.

#include "uikit/input_event.h"

class QKeyEvent;

namespace tz::render_support {

// A desktop key press as the window's key event: named keys by code,
// everything else as typed text (UTF-8). A shortcut such as Ctrl+A comes as
// the letter "a" with the Control modifier, whatever control character the
// keyboard produced.
KeyEvent keyEventFrom(const QKeyEvent& event);

}  // namespace tz::render_support
