#include "scan/style/scan_colors.h"

#include "app/resources/asset_symbols.h"

namespace tz {

Color scanSystemPink() {
  return Color::dynamic(Color::fromRGB(0xFF375F), Color::fromRGB(0xFF2D55));
}

Color scanSystemRed() { return Color::dynamic(Color::fromRGB(0xFF453A), Color::fromRGB(0xFF3B30)); }

Color scanSystemGray() {
  return Color::dynamic(Color::fromRGB(0x8E8E93), Color::fromRGB(0x8E8E93));
}

Color scanSystemYellow() {
  return Color::dynamic(Color::fromRGB(0xFFD60A), Color::fromRGB(0xFFCC00));
}

Color scanModePaintColor(ScanModePaint paint) {
  switch (paint) {
    case ScanModePaint::white:
      return Color::white();
    case ScanModePaint::accentBlue:
      return AssetSymbols::accentBlue().color();
    case ScanModePaint::systemPink:
      return scanSystemPink();
    case ScanModePaint::foregroundSecondaryMeadowDark:
      return AssetSymbols::foregroundSecondaryMeadow().color().resolved(UserInterfaceStyle::dark);
  }
  return Color::white();
}

}  // namespace tz
