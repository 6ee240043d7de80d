/*
 * Wraps a catalogue image at its natural size, tinted.
 */
#include "chat/input/asset_icon.h"

#include "app/kit/asset_image.h"

namespace tz {

ui::View assetIcon(const AssetSymbol& asset, const Color& tint) {
  return naturalSizeImage(asset).foregroundColor(tint);
}

}  // namespace tz
