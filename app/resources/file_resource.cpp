/*
 * Resolves shipped resource files to paths inside the resource folder, refusing names and parts
 * that could lead outside it. A locale folder is tried before the plain subdirectory. url stops
 * the program when no file is found.
 */
#include "app/resources/file_resource.h"

#include "app/resources/resource_failure.h"
#include "app/resources/resource_folder.h"

namespace tz {

namespace {

// A relative path that stays inside the folder it is joined to.
bool staysInside(const std::filesystem::path& relative) {
  // The root-name check catches paths such as a drive prefix. "a/./b" passes; "a/../b" does not.
  if (relative.is_absolute() || relative.has_root_name()) return false;
  for (const auto& part : relative) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

std::string FileResource::fileName() const { return ext ? name + "." + *ext : name; }

std::optional<std::filesystem::path> FileResource::locate(
    const std::filesystem::path& resourceFolder, const std::optional<std::string>& locale) const {
  // A file name containing "/" could reach into other folders, so it is refused outright.
  if (name.empty() || fileName().find('/') != std::string::npos) return std::nullopt;
  std::filesystem::path subdirectoryPath(subdirectory);
  if (!staysInside(subdirectoryPath)) return std::nullopt;
  std::vector<std::filesystem::path> candidates;
  if (locale && !locale->empty()) {
    std::filesystem::path localePath(*locale);
    // The locale must be one plain part: "fr" passes and "fr/CA" is refused. A refused locale
    // gives nullopt; there is no fallback to the subdirectory.
    if (!staysInside(localePath) || localePath.has_parent_path()) return std::nullopt;
    candidates.push_back(resourceFolder / subdirectoryPath / localePath / fileName());
  }
  // Example: name a, ext json, subdirectory anim and locale fr try <folder>/anim/fr/a.json first,
  // then <folder>/anim/a.json.
  candidates.push_back(resourceFolder / subdirectoryPath / fileName());
  for (const auto& candidate : candidates) {
    std::error_code error;
    // The error_code overload reports failures such as a missing folder as false instead of
    // throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

URL FileResource::url(const std::optional<std::string>& locale) const {
  auto path = locate(appResourceFolder(), locale);
  if (!path) resourceFailure("Could not locate file named " + fileName());
  return URL::fileURLWithPath(path->string());
}

const FileResource& FilesGen::whiteMicJumpAnimation() {
  static const FileResource value{"white-mic-jump-animation", "json", "", "application/json"};
  return value;
}

const FileResource& FilesGen::darkMicJumpAnimation() {
  static const FileResource value{"dark-mic-jump-animation", "json", "", "application/json"};
  return value;
}

}  // namespace tz
