/*
 * Maps each ScanModePaint case to a concrete colour; the meadow case is fixed to its dark variant
 * whatever the current style.
 */
#include "scan/style/scan_colors.h"

#include "app/resources/asset_symbols.h"
#include "uikit/system_colors.h"

namespace tz {

Color scanModePaintColor(ScanModePaint paint) {
  switch (paint) {
    case ScanModePaint::white:
      return Color::white();
    case ScanModePaint::accentBlue:
      return AssetSymbols::accentBlue().color();
    case ScanModePaint::systemPink:
      return systemPinkColor();
    case ScanModePaint::foregroundSecondaryMeadowDark:
      return AssetSymbols::foregroundSecondaryMeadow().color().resolved(UserInterfaceStyle::dark);
  }
  // Reached only for a value outside the listed cases, which falls back to white.
  return Color::white();
}

}  // namespace tz
