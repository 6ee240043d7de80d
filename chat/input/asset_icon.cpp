#include "chat/input/asset_icon.h"

namespace tz {

ui::View assetIcon(const AssetSymbol& asset, const Color& tint) {
  const Size size = asset.image().size;
  return ui::Image(asset.name).resizable().frame(size.width, size.height).foregroundColor(tint);
}

}  // namespace tz
