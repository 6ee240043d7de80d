#pragma once

namespace tz {

// Lets the renderers draw the app's icons named by declarative images:
// assets and symbols, from their vector files, at the size each image is
// given, in its foreground colour, symbols at the weight of their font.
void installAppImages();

}  // namespace tz
