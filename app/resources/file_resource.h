#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/url.h"

namespace tz {

// A file shipped with the app among its resources.
struct FileResource {
  std::string name;
  std::optional<std::string> ext;  // without the dot; none for a file without one
  std::string subdirectory;        // empty for the resource folder itself
  std::string mimeType;

  // The file's name: the name, then "." and the extension when there is one.
  std::string fileName() const;

  // The file in `resourceFolder`, looked for first in the folder of the
  // locale (<subdirectory>/<locale>/) when one is given, then in the
  // subdirectory; nullopt when it is missing or a part would leave the folder.
  std::optional<std::filesystem::path> locate(const std::filesystem::path& resourceFolder,
                                              const std::optional<std::string>& locale) const;

  // The file URL among the app's resources. Stops the program with "Could not
  // locate file named <file name>." when the file is missing.
  URL url(const std::optional<std::string>& locale = std::nullopt) const;

  friend bool operator==(const FileResource&, const FileResource&) = default;
};

// The resource files of the app.
namespace FilesGen {

// The listening animation for the dark appearance.
const FileResource& whiteMicJumpAnimation();
// The listening animation for every other appearance.
const FileResource& darkMicJumpAnimation();

}  // namespace FilesGen

}  // namespace tz
