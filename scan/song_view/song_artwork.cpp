/*
 * Loads a song cover from a local file on a background task, capped in pixels, and reports the
 * image or nothing.
 */
#include "scan/song_view/song_artwork.h"

#include "dispatch/task.h"
#include "foundation/url.h"
#include "media/picked_image.h"

namespace tz {

namespace {
// Four times a 1290 x 2796 phone screen is plenty for a backdrop.
constexpr std::int64_t kMaxArtworkPixels = 4'000'000;
}  // namespace

void loadSongArtwork(const std::string& url, std::function<void(std::optional<Image>)> completion) {
  const auto parsed = URL::parse(url);
  // Unparseable and non-file URLs call completion at once, before this function returns, rather
  // than from the task.
  if (!parsed || !parsed->isFileURL()) {
    completion(std::nullopt);
    return;
  }
  const std::string path = parsed->path();
  runTask(
      [path](const CancellationToken&) {
        PickedImageLimits limits;
        limits.maxPixels = kMaxArtworkPixels;
        return loadPickedImage(path, limits);
      },
      [completion](TaskResult<Image> result) {
        // An image with zero width or height counts as a failure, as does an error result.
        if (result.hasValue() && result.value().size().width > 0 &&
            result.value().size().height > 0) {
          completion(result.value());
        } else {
          completion(std::nullopt);
        }
      });
}

}  // namespace tz
