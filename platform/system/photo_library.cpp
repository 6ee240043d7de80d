/*
 * Keeps a photo library as plain files under one root folder. Albums are the root's direct
 * subfolders, and an asset's identifier is its path relative to the root. fetchAlbums and
 * fetchAssets run on the calling thread and only query the file system. createAlbum and
 * performChanges queue their work on the serial queue, which runs it in order and calls each
 * completion from there; waitForChanges blocks until that queue has drained. Titles and
 * identifiers are checked before they are joined to the root.
 */
#include "system/photo_library.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

#include "dispatch/serial_queue.h"
#include "foundation/process_info.h"
#include "foundation/uuid.h"

namespace tz {
namespace {

constexpr const char* kErrorDomain = "tz.photos";

// A leading dot also rules out "." and ".."; with no slash or NUL allowed, root_/title is exactly
// one level below the root. For example, "Trips" passes, while ".cache" and "a/b" fail.
bool isPlainFolderName(const std::string& title) {
  return !title.empty() && title != "." && title != ".." && title.front() != '.' &&
         title.find('/') == std::string::npos && title.find('\0') == std::string::npos;
}

// extension() includes the dot, so sizes 2 to 8 keep one to seven characters: ".jpeg" gives
// "jpeg", while no extension, a bare "." or ".verylongext" gives the fallback.
std::string extensionOf(const std::filesystem::path& file, const char* fallback) {
  auto extension = file.extension().string();
  if (extension.size() < 2 || extension.size() > 8) return fallback;
  return extension.substr(1);
}

// The folder `xdg-user-dir PICTURES` names, read from the user-dirs file.
std::optional<std::filesystem::path> xdgPicturesFolder(const std::filesystem::path& home) {
  // A non-empty XDG_CONFIG_HOME wins; otherwise the file is looked for under home/.config.
  auto config = ProcessInfo::environment("XDG_CONFIG_HOME");
  std::filesystem::path file =
      (config && !config->empty() ? std::filesystem::path(*config) : home / ".config") /
      "user-dirs.dirs";
  std::ifstream input(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(input, line)) {
    // A missing file yields no lines. The prefix test runs first, so back() is never called on an
    // empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    // The key and the closing quote are cut off: XDG_PICTURES_DIR="$HOME/Pictures" gives
    // "$HOME/Pictures", which becomes home/Pictures.
    auto value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME/", 0) == 0) return home / value.substr(6);
    // Absolute values are taken as they are. Relative or empty values are skipped, and a later
    // matching line may still answer, so the first usable line wins.
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

PhotoLibrary::PhotoLibrary(std::filesystem::path root)
    : root_(std::move(root)), queue_(std::make_unique<SerialQueue>("photo-library")) {}

PhotoLibrary::~PhotoLibrary() = default;

std::filesystem::path PhotoLibrary::defaultRoot() {
  // The order is TEZMO_PICTURES_DIR, then the XDG pictures folder, then home/Pictures; a missing
  // HOME falls back to /tmp.
  if (auto folder = ProcessInfo::environment("TEZMO_PICTURES_DIR"); folder && !folder->empty()) {
    return *folder;
  }
  auto home = ProcessInfo::environment("HOME").value_or("/tmp");
  if (auto pictures = xdgPicturesFolder(home)) return *pictures;
  return std::filesystem::path(home) / "Pictures";
}

PhotoLibrary& PhotoLibrary::shared() {
  // Built on the first call; the root is then fixed for the rest of the process.
  static PhotoLibrary library(defaultRoot());
  return library;
}

std::vector<PhotoAlbum> PhotoLibrary::fetchAlbums(const std::string& title) const {
  std::vector<PhotoAlbum> albums;
  // An invalid title gives an empty list, not an error.
  if (!isPlainFolderName(title)) return albums;
  std::error_code error;
  auto folder = root_ / title;
  // symlink_status does not follow links, so a symlink with the album's name does not count. There
  // is at most one result, and the title doubles as its identifier.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) {
    albums.push_back({title, title});
  }
  return albums;
}

void PhotoLibrary::createAlbum(
    const std::string& title,
    std::function<void(std::optional<PhotoAlbum>, std::optional<Error>)> completion) {
  queue_->async([this, title, completion = std::move(completion)] {
    // The check runs on the queue, so a refusal reaches the completion from the queue like any
    // other result.
    if (!isPlainFolderName(title)) {
      completion(std::nullopt,
                 Error::described(kErrorDomain, 1, "An album name must be one plain folder name."));
      return;
    }
    std::error_code error;
    std::filesystem::create_directories(root_ / title, error);
    // An album that already exists passes and is returned again; a name taken by a file or a
    // symlink fails this directory check.
    if (error || !std::filesystem::is_directory(std::filesystem::symlink_status(root_ / title))) {
      completion(std::nullopt, Error::described(kErrorDomain, 2,
                                                "The album could not be created: " +
                                                    (error ? error.message() : "not a folder")));
      return;
    }
    completion(PhotoAlbum{title, title}, std::nullopt);
  });
}

void PhotoLibrary::performChanges(std::vector<PhotoCreationRequest> requests,
                                  std::optional<PhotoAlbum> album, ChangeCompletion completion) {
  queue_->async([this, requests = std::move(requests), album = std::move(album),
                 completion = std::move(completion)] {
    std::filesystem::path folder = root_;
    std::string prefix;
    if (album) {
      // The album is checked by its identifier, because that is what gets joined to the root.
      if (!isPlainFolderName(album->localIdentifier)) {
        completion(false, {},
                   Error::described(kErrorDomain, 3, "The album is not in the library."));
        return;
      }
      folder /= album->localIdentifier;
      // The prefix keeps identifiers relative to the root: in album "Trips" an asset becomes
      // "Trips/<uuid>.png".
      prefix = album->localIdentifier + "/";
    }
    std::error_code error;
    // An error here is not reported by itself; a folder that could not be made shows up as the
    // first request's write failing.
    std::filesystem::create_directories(folder, error);
    std::vector<PhotoAsset> created;
    for (const auto& request : requests) {
      // Each asset gets a fresh random UUID as its file name, independent of the source's name.
      const auto name = UUID::random().uuidString();
      std::filesystem::path target;
      bool written = false;
      if (const auto* image = std::get_if<Image>(&request.source)) {
        target = folder / (name + ".png");
        std::vector<std::uint8_t> png;
        try {
          png = image->pngData();
        } catch (const std::exception&) {
          // The file below is still created, then removed, because an empty PNG counts as not
          // written.
          png.clear();  // an image without pixels is not saved
        }
        std::ofstream output(target, std::ios::binary | std::ios::trunc);
        output.write(reinterpret_cast<const char*>(png.data()),
                     static_cast<std::streamsize>(png.size()));
        written = !png.empty() && output.good();
      } else {
        // ImageFile and VideoFile are handled alike: the file is copied, keeping its extension, or
        // "dat" when it has none or an unusual one.
        const auto& file = std::holds_alternative<PhotoCreationRequest::ImageFile>(request.source)
                               ? std::get<PhotoCreationRequest::ImageFile>(request.source).file
                               : std::get<PhotoCreationRequest::VideoFile>(request.source).file;
        target = folder / (name + "." + extensionOf(file, "dat"));
        written = std::filesystem::copy_file(file, target, error) && !error;
      }
      // At the first failure the partial target is removed and the loop stops. The completion gets
      // false plus the assets made so far, which stay on disk: if the second of three requests
      // fails, created holds only the first.
      if (!written) {
        std::filesystem::remove(target, error);
        completion(false, created,
                   Error::described(kErrorDomain, 4, "A picture could not be saved."));
        return;
      }
      created.push_back({prefix + target.filename().string(), target});
    }
    // An empty list succeeds with no assets, though the folder has still been created.
    completion(true, std::move(created), std::nullopt);
  });
}

void PhotoLibrary::waitForChanges() const {
  // An empty task returns once every task queued earlier has run; their completions run inside
  // those tasks.
  queue_->sync([] {});
}

std::vector<PhotoAsset> PhotoLibrary::fetchAssets(
    const std::vector<std::string>& identifiers) const {
  std::vector<PhotoAsset> assets;
  for (const auto& identifier : identifiers) {
    std::filesystem::path relative(identifier);
    // Empty or absolute identifiers, and any with a "." or ".." part (such as "Trips/../x"), are
    // skipped, as are files that are missing. The result keeps the order asked.
    if (identifier.empty() || relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(),
                    [](const auto& part) { return part == ".." || part == "."; })) {
      continue;
    }
    std::error_code error;
    auto file = root_ / relative;
    // Only regular files count, and symlinks are not followed.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
      assets.push_back({identifier, file});
    }
  }
  return assets;
}

}  // namespace tz
