/*
 * Maps the three standard folders to raw names, file system paths and JSON text. Raw-value lookups
 * in both directions come from one table, so JSON encoding and decoding agree with rawValue.
 */
#include "utils/core/standard_folder.h"

#include <string>

#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"
#include "foundation/raw_value_table.h"

namespace tz::core {
namespace {

constexpr std::pair<Directory, std::string_view> kDirectories[] = {
    {Directory::caches, "caches"},
    {Directory::documents, "documents"},
    {Directory::temporary, "temporary"},
};

}  // namespace

std::string_view rawValue(Directory directory) { return rawValueIn(kDirectories, directory); }

std::optional<Directory> directoryFromRawValue(std::string_view raw) {
  return caseIn(kDirectories, raw);
}

std::filesystem::path path(Directory directory) {
  switch (directory) {
    case Directory::caches:
      return cacheRoot();
    case Directory::documents:
      return dataRoot() / "documents";
    case Directory::temporary:
      return FileManager::temporaryDirectory();
  }
  // Reached only for a value outside the three enumerators, which yields an empty path.
  return {};
}

void to_json(nlohmann::json& json, const Directory& directory) {
  json = std::string(rawValue(directory));
}

void from_json(const nlohmann::json& json, Directory& directory) {
  // Non-text JSON and unknown names both throw through throwJsonDecodingError; directory is
  // assigned only on success.
  if (!json.is_string()) throwJsonDecodingError("a folder name must be text");
  auto found = directoryFromRawValue(json.get<std::string>());
  if (!found) throwJsonDecodingError("unknown folder name: " + json.get<std::string>());
  directory = *found;
}

}  // namespace tz::core
