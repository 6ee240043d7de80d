/*
 * Maps a mode, its state and whether it is pressed to a button look, and the current mode to the
 * ring colour. Only the song-search mode gets coloured fills when it is selected or active; the
 * other modes stay white with a blue icon.
 */
#include "scan/picker/scan_mode_button_look.h"

namespace tz {

ScanModeIcon scanModeStopIcon() {
  return {ScanModeIcon::Source::symbol, "stop.fill", 22, FontWeight::heavy};
}

ScanModeButtonLook scanModeButtonLook(ScanMode mode, ScanModeState state, bool highlighted) {
  const bool song = mode == ScanMode::songSearch;
  ScanModeButtonLook look;
  // A pressed button in the normal state shows at 0.925 × 0.8 = 0.74 of full size, and a pressed
  // selected one at 0.925.
  look.contentScale = (highlighted ? 0.925 : 1.0) * (state == ScanModeState::normal ? 0.8 : 1.0);
  switch (state) {
    case ScanModeState::normal:
      look.circleAlpha = 0.8;
      look.circleColor = ScanModePaint::white;
      look.iconTint = ScanModePaint::foregroundSecondaryMeadowDark;
      look.iconScale = 0.775;
      look.icon = icon(mode);
      break;
    case ScanModeState::selected:
      look.circleColor = song ? ScanModePaint::accentBlue : ScanModePaint::white;
      look.iconTint = song ? ScanModePaint::white : ScanModePaint::accentBlue;
      look.icon = icon(mode);
      break;
    case ScanModeState::active:
      look.circleColor = song ? ScanModePaint::systemPink : ScanModePaint::white;
      look.iconTint = song ? ScanModePaint::white : ScanModePaint::accentBlue;
      // The active state swaps the mode's own icon for the stop square.
      look.icon = scanModeStopIcon();
      break;
  }
  return look;
}

ScanModePaint scanModeRingColor(ScanMode selection, bool active) {
  if (selection != ScanMode::songSearch) return ScanModePaint::white;
  return active ? ScanModePaint::systemPink : ScanModePaint::accentBlue;
}

}  // namespace tz
