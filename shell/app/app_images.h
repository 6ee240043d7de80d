#pragma once

namespace tz {

// Lets the renderers draw the app's icons named by declarative images:
// assets and symbols, from their vector files, at the size each image is
// given, in its foreground colour.
void installAppImages();

}  // namespace tz
