#include "shell/app/app_images.h"

#include "app/resources/app_image_drawing.h"
#include "graphics/named_images.h"

namespace tz {

void installAppImages() {
  // Pixels for drawing at the size laid out, in the tint the view asks for.
  setNamedImageResolver(drawAppImage);
}

}  // namespace tz
