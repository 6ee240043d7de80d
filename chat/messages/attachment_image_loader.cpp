/*
 * Loads image files off the main queue: a worker reads the whole file and decodes it at scale 1,
 * and the completion then runs on the main queue. It receives nothing for a file that cannot be
 * opened, is empty or does not decode.
 */
#include "chat/messages/attachment_image_loader.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"

namespace tz {
namespace {

std::optional<Image> readImage(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                        std::istreambuf_iterator<char>());
  // An empty file is answered with nothing without trying to decode it.
  if (bytes.empty()) return std::nullopt;
  return Image::decodeOrNil(bytes, 1);
}

}  // namespace

void loadImageFileAsync(std::filesystem::path file,
                        std::function<void(std::optional<Image>)> completion) {
  WorkerPool::shared().async([file = std::move(file), completion = std::move(completion)] {
    std::optional<Image> image = readImage(file);
    MainQueue::shared().async(
        [completion, image = std::move(image)] { completion(std::move(image)); });
  });
}

void loadImageAsync(const FilePath& path, std::function<void(std::optional<Image>)> completion) {
  if (!path.isConfined()) {
    // A path outside its folder is still answered later on the main queue, so callers see the same
    // ordering as with a real load.
    MainQueue::shared().async([completion = std::move(completion)] { completion(std::nullopt); });
    return;
  }
  loadImageFileAsync(path.confinedPath(), std::move(completion));
}

}  // namespace tz
