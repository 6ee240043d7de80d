#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/files/file_path.h"
#include "app/files/files.h"
#include "foundation/json.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// The reference to the PNG file of a photo attached to a message. The file
// lies in the documents folder at "attachment/<id>".
struct ImageAttachment {
  static constexpr const char* kFolder = "attachment";

  std::string id;  // UUID text, also the file's name
  Size size;       // the image's size in points when the attachment was made
  FilePath path;

  // The attachment of that id and size with the path of its file; touches no disk.
  static ImageAttachment withId(std::string id, Size size);
  // The attachment of a photo, with its PNG written under a new UUID through
  // `files` (the app passes its own). Throws OptionalTypeError::unexpectedNil,
  // writing nothing, when the image has no PNG form; a failed write throws the
  // write's own error.
  static ImageAttachment make(const Image& image, const Files& files);
  // The path of an attachment's file: "attachment/<id>" in the documents folder.
  static FilePath pathFor(std::string_view id);
  // Whether `path` is an attachment file as the app makes them: in the
  // documents folder, "attachment/" followed by a UUID text. Paths read from
  // files are used only when they pass, so a stored path cannot lead elsewhere.
  static bool isAttachmentPath(const FilePath& path);

  friend bool operator==(const ImageAttachment&, const ImageAttachment&) = default;
};

// JSON: {"id": text, "size": [width, height], "path": {"file", "directory"}}.
// Decoding throws tz::Error for a missing key, a wrong type, a size of fewer
// than two numbers, or a path that is not an attachment path.
void to_json(Json& json, const ImageAttachment& attachment);
void from_json(const Json& json, ImageAttachment& attachment);

}  // namespace tz

template <>
struct std::hash<tz::ImageAttachment> {
  std::size_t operator()(const tz::ImageAttachment& attachment) const noexcept;
};
