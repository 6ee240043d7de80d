#pragma once

#include "graphics/font_families.h"

namespace tz::testing {

// The window's fonts while it lives (Inter for the interface, DejaVu Sans
// Mono for code), as the app sets them at start; then the ones before.
class AppFontsScope {
 public:
  AppFontsScope() : previous_(fontFamilies()) {
    setFontFamilies(FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}});
  }
  ~AppFontsScope() { setFontFamilies(previous_); }
  AppFontsScope(const AppFontsScope&) = delete;
  AppFontsScope& operator=(const AppFontsScope&) = delete;

 private:
  FontFamilies previous_;
};

}  // namespace tz::testing
