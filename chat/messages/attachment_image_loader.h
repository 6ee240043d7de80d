#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "app/files/file_path.h"
#include "graphics/image.h"

namespace tz {

// Reads and decodes an image file on a worker, at scale 1, and answers on
// the main queue: the image, or nothing when the file is missing, outside
// its folder or not an image.
void loadImageAsync(const FilePath& path, std::function<void(std::optional<Image>)> completion);
// The same for a local file.
void loadImageFileAsync(std::filesystem::path file,
                        std::function<void(std::optional<Image>)> completion);

}  // namespace tz
