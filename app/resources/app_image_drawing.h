#pragma once

#include <optional>

#include "graphics/image.h"
#include "graphics/named_images.h"

namespace tz {

// A named picture of the app drawn for a renderer: a catalogue image, or a
// symbol at the weight asked for, at the requested size and scale, its
// tinted layers in the request's tint; nothing when the app has no such
// picture.
std::optional<Image> drawAppImage(const NamedImageRequest& request);

}  // namespace tz
