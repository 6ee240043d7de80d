#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graphics/image.h"

namespace tz {

// Reads the cover at a file URL on a worker and hands it to `completion` on
// the main queue: nothing for another kind of URL (covers are never fetched
// from the network) or a file that is not an image. Large covers are
// decoded at a reduced size.
void loadSongArtwork(const std::string& url, std::function<void(std::optional<Image>)> completion);

}  // namespace tz
