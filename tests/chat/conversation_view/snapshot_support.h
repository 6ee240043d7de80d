#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/resources/app_image_drawing.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "foundation/file_manager.h"
#include "graphics/image.h"
#include "graphics/named_images.h"
#include "graphics/text_measurer.h"
#include "render/node_snapshot.h"
#include "render_fixture.h"
#include "swiftui/view_graph.h"

namespace tz::testing {

// The app's icons and symbols for the renderer, and the real text measures,
// while it lives.
class ScopedAppDrawing {
 public:
  ScopedAppDrawing() {
    setTextMeasurer(nullptr);
    setNamedImageResolver(drawAppImage);
  }
  ~ScopedAppDrawing() { setNamedImageResolver(nullptr); }
};

// The graph drawn at 2x; kept as `name` in $TEZMO_SNAPSHOT_DIR when set.
inline Image snapshot(const ui::ViewGraph& graph, const std::string& name) {
  const Data png = renderGraphToPNG(graph, 2);
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  return Image::decode(png, 2);
}

// The mean brightness (0 to 1) of the opaque pixels in a rectangle (points).
inline double brightness(const Image& image, const Rect& rect) {
  double sum = 0;
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 1) {
    for (double x = rect.minX(); x < rect.maxX(); x += 1) {
      const Color c = colorAt(image, x, y);
      sum += (c.red() + c.green() + c.blue()) / 3;
      ++count;
    }
  }
  return count ? sum / count : 0;
}

}  // namespace tz::testing
