#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/error.h"
#include "graphics/image.h"

namespace tz {

class SerialQueue;

// A picture or video of the library: its identifier is its path relative
// to the library folder.
struct PhotoAsset {
  std::string localIdentifier;
  std::filesystem::path file;
  friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

// An album: a folder directly inside the library folder.
struct PhotoAlbum {
  std::string title;
  std::string localIdentifier;
  friend bool operator==(const PhotoAlbum&, const PhotoAlbum&) = default;
};

// What one creation request adds: an image (written as PNG), or a copy of
// an image or video file.
struct PhotoCreationRequest {
  struct ImageFile {
    std::filesystem::path file;
  };
  struct VideoFile {
    std::filesystem::path file;
  };
  std::variant<Image, ImageFile, VideoFile> source;
};

// The user's photo library on this desktop: the pictures folder (the XDG
// pictures folder, else ~/Pictures; TEZMO_PICTURES_DIR overrides it), with
// albums as its subfolders. Changes run on the library's own queue and are
// reported there; callers move to the main queue themselves.
class PhotoLibrary {
 public:
  using ChangeCompletion =
      std::function<void(bool success, std::vector<PhotoAsset> created, std::optional<Error>)>;

  explicit PhotoLibrary(std::filesystem::path root);
  ~PhotoLibrary();
  static PhotoLibrary& shared();
  static std::filesystem::path defaultRoot();

  const std::filesystem::path& root() const { return root_; }

  // Albums whose title equals `title`, in name order.
  std::vector<PhotoAlbum> fetchAlbums(const std::string& title) const;
  // Makes the album folder; refuses titles that are not one plain folder name.
  void createAlbum(const std::string& title,
                   std::function<void(std::optional<PhotoAlbum>, std::optional<Error>)> completion);
  // Adds the requests' assets, into the album when one is given; the
  // created assets in request order. An empty list succeeds with none.
  void performChanges(std::vector<PhotoCreationRequest> requests, std::optional<PhotoAlbum> album,
                      ChangeCompletion completion);
  // Blocks until every change asked for so far has run (their completions
  // included).
  void waitForChanges() const;
  // The assets with these identifiers that exist, in the order asked.
  std::vector<PhotoAsset> fetchAssets(const std::vector<std::string>& identifiers) const;

 private:
  std::filesystem::path root_;
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace tz
