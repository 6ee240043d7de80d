#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/json.h"

namespace tz {

// The roots that files are addressed against.
enum class Directory { bundle, caches, documents, temporary, appGroup };

namespace Directories {
inline constexpr std::array<Directory, 5> allCases{Directory::bundle, Directory::caches,
                                                   Directory::documents, Directory::temporary,
                                                   Directory::appGroup};
}  // namespace Directories

// The stored name of the root ("bundle", "caches", "documents", "temporary",
// "appGroup").
std::string_view rawValue(Directory directory);
// The root of a stored name, compared exactly; nullopt for any other text.
std::optional<Directory> directoryFromRawValue(std::string_view raw);

// The root folder, worked out afresh on every call:
// - bundle: the main bundle's resource folder;
// - documents: "<data root>/documents";
// - appGroup: "<data root>/app-group", created when missing;
// - caches: the cache root;
// - temporary: "tezmo-<uid>" in the system's temporary folder, private to the
//   user (0700) and created when missing; "<data root override>/tmp" in tests.
// The main bundle reporting no resource folder stops the process.
std::filesystem::path rootPath(Directory directory);

// JSON: the raw value as a string; anything else throws tz::Error.
void to_json(Json& json, const Directory& directory);
void from_json(const Json& json, Directory& directory);

}  // namespace tz

template <>
struct std::hash<tz::Directory> {
  std::size_t operator()(tz::Directory directory) const noexcept {
    return std::hash<std::string_view>{}(tz::rawValue(directory));
  }
};
