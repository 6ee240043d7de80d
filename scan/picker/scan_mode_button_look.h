#pragma once

#include "app/model/scan_mode.h"

namespace tz {

// The colours of the picker, resolved by the view: white, the colour asset
// "accent-blue", the system pink, and the colour asset
// "foreground-secondary-meadow" in its dark appearance.
enum class ScanModePaint { white, accentBlue, systemPink, foregroundSecondaryMeadowDark };

// How one mode button looks in a state.
struct ScanModeButtonLook {
  double contentScale = 1;
  double circleAlpha = 1;
  ScanModePaint circleColor = ScanModePaint::white;
  ScanModePaint iconTint = ScanModePaint::white;
  double iconScale = 1;
  ScanModeIcon icon;

  friend bool operator==(const ScanModeButtonLook&, const ScanModeButtonLook&) = default;
};

// The look of the button of `mode` in `state`, pressed or not.
ScanModeButtonLook scanModeButtonLook(ScanMode mode, ScanModeState state, bool highlighted);

// The colour of the fixed ring around the current mode.
ScanModePaint scanModeRingColor(ScanMode selection, bool active);

// The icon of an active button: a stop square.
ScanModeIcon scanModeStopIcon();

}  // namespace tz
