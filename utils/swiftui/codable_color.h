#pragma once

#include <cstddef>
#include <functional>

#include "foundation/data.h"
#include "foundation/json.h"
#include "graphics/color.h"

namespace tz {

// A colour that is coded as a list of one element: its keyed archive, as
// base64 text in JSON. Equal and hashed through the colour itself.
struct CodableColor {
  Color wrappedValue;

  friend bool operator==(const CodableColor&, const CodableColor&) = default;
};

// The keyed archive of a colour: its components under their own keys, and
// the dark ones too for a colour that follows the appearance.
Data archiveColor(const Color& color);
// The colour of an archive. Throws the unarchiver's error for data that is
// not a keyed archive, and OptionalTypeError::unexpectedNil for an archive
// that holds no colour.
Color unarchiveColor(const Data& archive);

void to_json(Json& json, const CodableColor& color);
// Passes on the decoder's errors and those of unarchiveColor().
void from_json(const Json& json, CodableColor& color);

}  // namespace tz

template <>
struct std::hash<tz::CodableColor> {
  std::size_t operator()(const tz::CodableColor& color) const;
};
