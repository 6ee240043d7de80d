#pragma once

#include "graphics/color.h"
#include "scan/picker/scan_mode_button_look.h"
#include "uikit/system_colors.h"

namespace tz {

// The colour a picker paint name stands for.
Color scanModePaintColor(ScanModePaint paint);

}  // namespace tz
