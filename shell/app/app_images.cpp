#include "shell/app/app_images.h"

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "graphics/named_images.h"

namespace tz {

void installAppImages() {
  // Pixels for drawing at the size laid out, in the tint the view asks for.
  setNamedImageResolver([](const NamedImageRequest& request) -> std::optional<Image> {
    const auto icon = request.isSymbol ? symbolImage(request.name) : namedImage(request.name);
    if (!icon) return std::nullopt;
    return renderIcon(*icon, request.size, request.scale, IconPalette(request.tint));
  });
}

}  // namespace tz
