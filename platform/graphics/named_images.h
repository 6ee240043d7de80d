#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// A picture named by the app (an asset or a symbol) that a renderer needs
// drawn at a size.
struct NamedImageRequest {
  std::string name;
  bool isSymbol = false;
  Size size;                                // points, the room it is drawn into
  double scale = 1;                         // pixels per point
  Color tint;                               // the colour a symbol is drawn in
  FontWeight weight = FontWeight::regular;  // the weight a symbol is drawn at
};

// Answers named pictures for the renderers; the app installs one that draws
// its own icons. Without one, or when it answers nothing, the picture is left
// out. Symbols answered in any colour are drawn in the tint (their alpha is
// what counts).
using NamedImageResolver = std::function<std::optional<Image>(const NamedImageRequest&)>;
void setNamedImageResolver(NamedImageResolver resolver);
std::optional<Image> resolveNamedImage(const NamedImageRequest& request);

}  // namespace tz
