#pragma once

#include <optional>
#include <string>

#include "graphics/attributed_string.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"

namespace tz {

// The attribute operations read the first character; an empty string has
// none, so it has no font and empty attributes.

// The font of the first character, when it has one.
std::optional<Font> font(const AttributedString& text);
// All attributes of the first character.
TextAttributes attributes(const AttributedString& text);

// Text (empty when none) with a paragraph style of the alignment and line
// spacing, the kern, and the colour and font when given.
AttributedString makeAttributedString(const std::optional<std::string>& string,
                                      const std::optional<Font>& font,
                                      const std::optional<Color>& color,
                                      TextAlignment alignment = TextAlignment::natural,
                                      double lineSpacing = 0, double kern = 0);

// The size of the text for an unlimited width, at the origin.
Rect boundingRect(const AttributedString& text);
// The plain text with the first character's attributes and the font replaced.
AttributedString withFont(const AttributedString& text, const Font& font);
// The text with its font scaled so its bounding box fits the size; unchanged
// without a font.
AttributedString scaledToFit(const AttributedString& text, const Size& size);
// The largest whole point size at which the longest word fits the width; 0
// when none fits or there is no font.
double fittingFontSize(const AttributedString& text, double width);
// withFont at fittingFontSize; unchanged without a font.
AttributedString fitting(const AttributedString& text, double width);

}  // namespace tz
