#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

#include "app/files/directory.h"
#include "foundation/json.h"
#include "foundation/url.h"

namespace tz {

// A file named by a root and a path relative to it ("chat/metas.json" in
// documents).
struct FilePath {
  std::string file;
  Directory directory = Directory::documents;

  // The chat list's file: "chat/metas.json" in documents.
  static const FilePath& chatMetas();

  // The file URL of the root joined with `file`.
  URL url() const;

  // Whether `file` stays inside its root: a relative path, not empty, with no
  // "." or ".." component and no NUL character.
  bool isConfined() const;
  // The local path of the file; throws tz::Error (domain "Tezmo.FilePath")
  // when `file` is not confined, so nothing outside the root is touched.
  std::filesystem::path confinedPath() const;

  friend bool operator==(const FilePath&, const FilePath&) = default;
};

// JSON: {"file": text, "directory": raw value}, both required. Decoding
// throws tz::Error for a missing key, a wrong type, an unknown directory (the
// raw value is compared exactly) or a file that is not confined.
void to_json(Json& json, const FilePath& path);
void from_json(const Json& json, FilePath& path);

// Anything that stands for a file URL: a FilePath or a URL. Files and
// FileStorage take their keys as this.
class URLRepresantable {
 public:
  URLRepresantable(FilePath path) : value_(std::move(path)) {}
  URLRepresantable(URL url) : value_(std::move(url)) {}

  // The file URL the value stands for.
  URL url() const;
  // The local path to act on. Throws tz::Error for a FilePath that leaves its
  // root or a URL that is not a file URL.
  std::filesystem::path localPath() const;

 private:
  std::variant<FilePath, URL> value_;
};

}  // namespace tz

template <>
struct std::hash<tz::FilePath> {
  std::size_t operator()(const tz::FilePath& path) const noexcept;
};
