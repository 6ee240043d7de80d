#pragma once

#include <string>
#include <vector>

namespace tz {

// The families text is drawn in: each list is tried in order, then the
// desktop's default sans (or fixed-width) font. Empty lists mean the
// desktop's fonts. Set once at start-up, before any text is measured.
struct FontFamilies {
  std::vector<std::string> interface;
  std::vector<std::string> monospaced;
};

void setFontFamilies(FontFamilies families);
FontFamilies fontFamilies();

}  // namespace tz
