/*
 * Keeps one process-wide FontFamilies behind a mutex: setFontFamilies replaces it whole and
 * fontFamilies returns a copy, so a reader never sees a half-replaced value.
 */
#include "graphics/font_families.h"

#include <mutex>

namespace tz {

namespace {

std::mutex& familiesMutex() {
  static std::mutex mutex;
  return mutex;
}

FontFamilies& installedFamilies() {
  static FontFamilies families;
  return families;
}

}  // namespace

void setFontFamilies(FontFamilies families) {
  std::lock_guard lock(familiesMutex());
  installedFamilies() = std::move(families);
}

FontFamilies fontFamilies() {
  std::lock_guard lock(familiesMutex());
  return installedFamilies();
}

}  // namespace tz
