/*
 * Makes image attachment references, writes a photo's PNG into the attachment folder, checks
 * stored paths, and encodes and decodes attachments as JSON. make goes through withId and pathFor,
 * so the written file and the recorded path always agree. from_json accepts a decoded path only
 * after isAttachmentPath approves it.
 */
#include "chat/model/image_attachment.h"

#include <cmath>
#include <functional>

#include "chat/model/json_fields.h"
#include "foundation/uuid.h"
#include "utils/core/hashing.h"
#include "utils/core/optional_helpers.h"

namespace tz {

ImageAttachment ImageAttachment::withId(std::string id, Size size) {
  FilePath path = pathFor(id);
  return ImageAttachment{std::move(id), size, std::move(path)};
}

ImageAttachment ImageAttachment::make(const Image& image, const Files& files) {
  // The id is drawn first because the file path is derived from it.
  ImageAttachment attachment = withId(UUID::random().uuidString(), image.size());
  Data png;
  // Both a missing bitmap and a failed PNG encoding throw the same error, and both come before the
  // write, so nothing is written.
  if (!image.hasBitmap()) throw OptionalTypeError::unexpectedNil();
  try {
    png = image.pngData();
  } catch (const Error&) {
    throw OptionalTypeError::unexpectedNil();
  }
  // The write comes last; its error propagates and no attachment is returned.
  files.writeData(png, attachment.path);
  return attachment;
}

FilePath ImageAttachment::pathFor(std::string_view id) {
  return FilePath{std::string(kFolder) + "/" + std::string(id), Directory::documents};
}

bool ImageAttachment::isAttachmentPath(const FilePath& path) {
  if (path.directory != Directory::documents) return false;
  std::string_view file = path.file;
  // This literal matches kFolder followed by "/"; a path in another directory or without this
  // prefix fails before the UUID parse.
  std::string_view prefix = "attachment/";
  if (!file.starts_with(prefix)) return false;
  // UUID::fromString takes only the 36-character 8-4-4-4-12 hex form, so
  // the name holds no separator or dot.
  return UUID::fromString(file.substr(prefix.size())).has_value();
}

void to_json(Json& json, const ImageAttachment& attachment) {
  json = Json::object();
  json["id"] = attachment.id;
  json["size"] = Json::array({attachment.size.width, attachment.size.height});
  json["path"] = attachment.path;
}

void from_json(const Json& json, ImageAttachment& attachment) {
  using namespace json_fields;
  object(json, "an image attachment");
  std::string id = requiredString(json, "id");
  const Json& size = required(json, "size");
  // At least two numbers are required; any further elements are ignored, since only the first two
  // are read.
  if (!size.is_array() || size.size() < 2 || !size[0].is_number() || !size[1].is_number()) {
    throwJsonDecodingError("Expected an array of two numbers for \"size\".");
  }
  FilePath path = decode<FilePath>(required(json, "path"));
  if (!ImageAttachment::isAttachmentPath(path)) {
    throwJsonDecodingError("The attachment path is not a file of the attachment folder.");
  }
  // The fields are assigned only after every check passed, so a throw leaves `attachment`
  // unchanged.
  attachment.id = std::move(id);
  attachment.size = Size{size[0].get<double>(), size[1].get<double>()};
  attachment.path = std::move(path);
}

}  // namespace tz

std::size_t std::hash<tz::ImageAttachment>::operator()(
    const tz::ImageAttachment& attachment) const noexcept {
  // Every field compared by the defaulted == is mixed in, so equal attachments hash equally.
  std::size_t seed = std::hash<std::string>{}(attachment.id);
  tz::hashCombine(seed, std::hash<double>{}(attachment.size.width));
  tz::hashCombine(seed, std::hash<double>{}(attachment.size.height));
  tz::hashCombine(seed, std::hash<tz::FilePath>{}(attachment.path));
  return seed;
}
