/*
 * Resolves an AssetSymbol's name against the colour and image catalogues; a missing colour goes to
 * resourceFailure.
 */
#include "app/resources/asset_symbol.h"

#include "app/resources/color_assets.h"
#include "app/resources/image_assets.h"
#include "app/resources/resource_failure.h"

namespace tz {

Color AssetSymbol::color() const {
  auto asset = namedColor(name);
  if (!asset) resourceFailure("Unable to load color asset named " + name + ".");
  return asset->dynamicColor();
}

VectorIcon AssetSymbol::image() const { return ImageAsset::image(name); }

}  // namespace tz
