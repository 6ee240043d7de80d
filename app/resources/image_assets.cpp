/*
 * Finds vector icons by name in the app's resource folders by reading <folder>/<name>.json and
 * parsing it, and remembers each result. namedImage and symbolImage each own one IconCache over
 * their own folder list, built on first call. The cache tries its folders in order and records
 * hits and misses alike. ImageAsset::image turns a miss in the catalogue into a fatal resource
 * failure.
 */
#include "app/resources/image_assets.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "app/resources/resource_failure.h"
#include "app/resources/resource_folder.h"

namespace tz {

namespace {

// A name that stays inside its folder as one file.
bool isPlainFileName(std::string_view name) {
  // Rejecting "." and ".." and any separator keeps "<name>.json" a single file directly inside the
  // folder.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

// Icons of one folder of the app's resources, each read once.
class IconCache {
 public:
  explicit IconCache(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

  std::optional<VectorIcon> get(std::string_view name) {
    // The lock is held through the file reads, so concurrent requests wait for a load that is in
    // progress.
    std::lock_guard lock(mutex_);
    auto found = icons_.find(name);
    if (found != icons_.end()) return found->second;
    std::optional<VectorIcon> icon;
    for (const auto& folder : folders_) {
      icon = loadVectorIcon(folder, name);
      if (icon) break;
    }
    // A miss is stored as nullopt too, so a name that no folder holds is not searched for again.
    icons_.emplace(std::string(name), icon);
    return icon;
  }

 private:
  std::vector<std::filesystem::path> folders_;
  std::mutex mutex_;
  std::map<std::string, std::optional<VectorIcon>, std::less<>> icons_;
};

}  // namespace

std::optional<VectorIcon> loadVectorIcon(const std::filesystem::path& folder,
                                         std::string_view name) {
  if (!isPlainFileName(name)) return std::nullopt;
  std::ifstream input(folder / (std::string(name) + ".json"), std::ios::binary);
  if (!input) return std::nullopt;
  std::ostringstream text;
  text << input.rdbuf();
  return parseVectorIcon(text.str());
}

std::optional<VectorIcon> namedImage(std::string_view name) {
  static IconCache cache({appResourceFolder() / "icons" / "assets",
                          appResourceFolder() / "icons" / "images",
                          appResourceFolder() / "icons" / "flags"});
  return cache.get(name);
}

std::optional<VectorIcon> symbolImage(std::string_view name) {
  static IconCache cache({appResourceFolder() / "icons" / "symbols"});
  return cache.get(name);
}

VectorIcon ImageAsset::image(std::string_view name) {
  auto icon = namedImage(name);
  if (!icon) {
    resourceFailure("Unable to load image asset named " + std::string(name) + ".");
  }
  // resourceFailure never returns, so this dereference is reached only when an icon was found.
  return std::move(*icon);
}

}  // namespace tz
