/*
 * Builds an image view framed to the asset image's own size.
 */
#include "app/kit/asset_image.h"

namespace tz {

ui::View naturalSizeImage(const AssetSymbol& asset) {
  const Size size = asset.image().size;
  return ui::Image(asset.name).resizable().frame(size.width, size.height);
}

}  // namespace tz
