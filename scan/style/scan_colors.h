#pragma once

#include "graphics/color.h"
#include "scan/picker/scan_mode_button_look.h"

namespace tz {

// The platform's system colours the scan screens use, light and dark.
Color scanSystemPink();
Color scanSystemRed();
Color scanSystemGray();
Color scanSystemYellow();

// The colour a picker paint name stands for.
Color scanModePaintColor(ScanModePaint paint);

}  // namespace tz
