#pragma once

#include <optional>

#include "app/resources/app_image_drawing.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "graphics/named_images.h"

namespace tz::testing {

// Draws the app's named pictures for snapshots: catalogue images and
// symbols from the app's icon files, their tinted layers in the colour the
// view asks for. Installed for the lifetime of the object.
class AppImagesScope {
 public:
  AppImagesScope() { setNamedImageResolver(drawAppImage); }
  ~AppImagesScope() { setNamedImageResolver(nullptr); }
  AppImagesScope(const AppImagesScope&) = delete;
  AppImagesScope& operator=(const AppImagesScope&) = delete;
};

}  // namespace tz::testing
