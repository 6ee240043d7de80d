#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/data.h"
#include "foundation/uniform_type.h"
#include "foundation/url.h"
#include "graphics/image.h"

namespace tz {

// How an image is turned into bytes: JPEG at a quality (0 to 1) or PNG.
struct ShareImageCompression {
  enum class Kind { jpg, png };
  Kind kind = Kind::png;
  double quality = 1;

  static ShareImageCompression jpg(double quality) { return {Kind::jpg, quality}; }
  static ShareImageCompression png() { return {Kind::png, 1}; }
  // "png" or "jpeg".
  std::string fileExtension() const;
  friend bool operator==(const ShareImageCompression&, const ShareImageCompression&) = default;
};

// The image's bytes by the compression; none when the encoder gives none.
std::optional<Data> imageData(const Image& image, const ShareImageCompression& compression);

// A file on disk and its type.
struct ShareFile {
  URL url;
  UTType type;
};

// What is shared: an image, typed bytes, a text or files.
struct ShareItem {
  struct ImageItem {
    Image image;
    ShareImageCompression compression;
  };
  struct DataItem {
    Data data;
    UTType type;
  };
  std::variant<ImageItem, DataItem, std::string, std::vector<ShareFile>> value;

  static ShareItem image(Image image, ShareImageCompression compression) {
    return {ImageItem{std::move(image), compression}};
  }
  static ShareItem data(Data data, UTType type) {
    return {DataItem{std::move(data), std::move(type)}};
  }
  static ShareItem text(std::string text) { return {std::move(text)}; }
  static ShareItem files(std::vector<ShareFile> files) { return {std::move(files)}; }
  // One file.
  static ShareItem file(URL url, UTType type) {
    return files({ShareFile{std::move(url), std::move(type)}});
  }
};

// An item with an optional accompanying text and subject line.
struct ShareContent {
  ShareItem item;
  std::optional<std::string> caption;
  std::optional<std::string> subject;
};

}  // namespace tz
