#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tz::core {

// The toolkit's names for three standard folders.
enum class Directory { caches, documents, temporary };

inline constexpr std::array<Directory, 3> allDirectories{Directory::caches, Directory::documents,
                                                         Directory::temporary};

// "caches", "documents", "temporary".
std::string_view rawValue(Directory directory);
// The case whose raw value equals the text exactly, or nothing.
std::optional<Directory> directoryFromRawValue(std::string_view raw);

// The folder: caches is the app's cache root, documents "<data root>/documents",
// temporary the system's temporary folder. Not created here.
std::filesystem::path path(Directory directory);

void to_json(nlohmann::json& json, const Directory& directory);
// Any other text throws tz::Error.
void from_json(const nlohmann::json& json, Directory& directory);

}  // namespace tz::core

template <>
struct std::hash<tz::core::Directory> {
  std::size_t operator()(tz::core::Directory directory) const noexcept {
    return std::hash<std::string_view>()(tz::core::rawValue(directory));
  }
};
