#pragma once

#include <optional>

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "graphics/named_images.h"

namespace tz::testing {

// Draws the app's named pictures for snapshots: catalogue images and
// symbols from the app's icon files, their tinted layers in the colour the
// view asks for. Installed for the lifetime of the object.
class AppImagesScope {
 public:
  AppImagesScope() {
    setNamedImageResolver([](const NamedImageRequest& request) -> std::optional<Image> {
      const std::optional<VectorIcon> icon =
          request.isSymbol ? symbolImage(request.name) : namedImage(request.name);
      if (!icon) return std::nullopt;
      return renderIcon(*icon, request.size, request.scale, IconPalette(request.tint));
    });
  }
  ~AppImagesScope() { setNamedImageResolver(nullptr); }
  AppImagesScope(const AppImagesScope&) = delete;
  AppImagesScope& operator=(const AppImagesScope&) = delete;
};

}  // namespace tz::testing
