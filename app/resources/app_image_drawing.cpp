/*
 * Looks up the request's name as a symbol or as a catalogue image, then draws it through the
 * cached renderIcon at the requested size, scale and tint. A name that isn't found gives nullopt.
 */
#include "app/resources/app_image_drawing.h"

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"

namespace tz {

std::optional<Image> drawAppImage(const NamedImageRequest& request) {
  if (request.isSymbol) {
    const auto symbol = symbolImage(request.name);
    if (!symbol) return std::nullopt;
    return renderIcon(symbolAtWeight(*symbol, request.weight), request.size, request.scale,
                      IconPalette(request.tint));
  }
  const auto image = namedImage(request.name);
  if (!image) return std::nullopt;
  return renderIcon(*image, request.size, request.scale, IconPalette(request.tint));
}

}  // namespace tz
