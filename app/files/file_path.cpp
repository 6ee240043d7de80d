/*
 * Resolves a FilePath against its root and refuses any file that could leave it, both when a path
 * is used and when one is decoded from JSON. URLRepresantable lets callers pass either a FilePath
 * or a URL and get a local path through the same checks.
 */
#include "app/files/file_path.h"

#include "foundation/error.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

constexpr const char* kErrorDomain = "Tezmo.FilePath";

}  // namespace

const FilePath& FilePath::chatMetas() {
  // Built once on first use and returned by reference for the rest of the process.
  static const FilePath path{(fs::path("chat") / "metas.json").string(), Directory::documents};
  return path;
}

URL FilePath::url() const { return URL::fileURLWithPath((rootPath(directory) / file).string()); }

bool FilePath::isConfined() const {
  // A leading slash would replace the root when joined with operator/. A NUL would cut the path
  // short at C calls.
  if (file.empty() || file.front() == '/' || file.find('\0') != std::string::npos) return false;
  bool namesSomething = false;
  // Each component is checked, so "a/../b" fails even though it ends inside the root. An empty
  // component, as after a trailing slash in "a/", is allowed as long as some part names something.
  for (const auto& part : fs::path(file)) {
    if (part == "." || part == "..") return false;
    if (!part.empty()) namesSomething = true;
  }
  return namesSomething;
}

fs::path FilePath::confinedPath() const {
  if (!isConfined()) {
    throw Error::described(kErrorDomain, 1,
                           "The file path \u201c" + file + "\u201d in " +
                               std::string(rawValue(directory)) +
                               " is not a relative path inside that folder.");
  }
  return rootPath(directory) / file;
}

void to_json(Json& json, const FilePath& path) {
  json = Json::object();
  json["file"] = path.file;
  json["directory"] = path.directory;
}

void from_json(const Json& json, FilePath& path) {
  if (!json.is_object()) throwJsonDecodingError("Expected an object for a file path.");
  if (!json.contains("file") || !json["file"].is_string()) {
    throwJsonDecodingError("Expected text under \u201cfile\u201d.");
  }
  if (!json.contains("directory")) throwJsonDecodingError("Missing \u201cdirectory\u201d.");
  // get<Directory> runs Directory's from_json, which throws for an unknown name.
  FilePath decoded{json["file"].get<std::string>(), json["directory"].get<Directory>()};
  if (!decoded.isConfined()) {
    throwJsonDecodingError("The file path \u201c" + decoded.file +
                           "\u201d leaves its folder or names none.");
  }
  // path is assigned only after every check, so a failed decode leaves it unchanged.
  path = std::move(decoded);
}

URL URLRepresantable::url() const {
  if (const auto* path = std::get_if<FilePath>(&value_)) return path->url();
  return std::get<URL>(value_);
}

fs::path URLRepresantable::localPath() const {
  if (const auto* path = std::get_if<FilePath>(&value_)) return path->confinedPath();
  const URL& url = std::get<URL>(value_);
  if (!url.isFileURL() || url.path().empty()) {
    throw Error::described(kErrorDomain, 2,
                           "\u201c" + url.absoluteString() + "\u201d is not a local file URL.");
  }
  return url.path();
}

}  // namespace tz

std::size_t std::hash<tz::FilePath>::operator()(const tz::FilePath& path) const noexcept {
  // Mixes the directory's hash into the file's, so one file name under two roots usually hashes
  // apart.
  const std::size_t seed = std::hash<std::string>{}(path.file);
  return seed ^ (std::hash<tz::Directory>{}(path.directory) + 0x9E3779B97F4A7C15ull + (seed << 6) +
                 (seed >> 2));
}
