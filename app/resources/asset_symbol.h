#pragma once

#include <string>

#include "app/resources/vector_icon.h"
#include "graphics/color.h"

namespace tz {

// A colour or image of the app's catalogue, named as the catalogue names it.
struct AssetSymbol {
  enum class Kind { color, image };

  std::string name;
  Kind kind = Kind::image;

  // The colour, following the appearance. The program stops when the
  // catalogue has no such colour.
  Color color() const;
  // The image. The program stops when the catalogue has no such image.
  VectorIcon image() const;

  friend bool operator==(const AssetSymbol&, const AssetSymbol&) = default;
};

}  // namespace tz
