/*
 * Draws node trees and view graphs into snapshot pixels and returns them as an Image or as PNG
 * bytes. Every path goes through drawSnapshot. It takes reusable pixels for the size, wraps them
 * in a QImage, and draws through a QtCanvas scaled from points to pixels. Then it makes sure the
 * painting ended up in the bitmap.
 */
#include "render/node_snapshot.h"

#include <QImage>

#include "render/detail/canvas.h"
#include "render/detail/qt_canvas.h"
#include "render/detail/snapshot_surface.h"
#include "swiftui/drawing.h"

namespace tz {
namespace {

using render_support::QtCanvas;

UserInterfaceStyle toStyle(ui::ColorScheme scheme) {
  return scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
}

// Draws with `draw` on the snapshot pixels of `size` points at `scale`.
template <typename Draw>
std::shared_ptr<Bitmap> drawSnapshot(const Size& size, double scale, const Draw& draw) {
  auto pixels = render_support::snapshotPixels(size, scale);
  QImage image = render_support::canvasOver(*pixels);
  {
    // Scaling maps points to pixels: a side of 100 points at scale 2 covers 200 pixels.
    QtCanvas canvas(image, AffineTransform::scale(scale, scale));
    draw(canvas);
  }
  render_support::keepPainted(image, *pixels);
  return pixels;
}

std::shared_ptr<Bitmap> renderGraphPixels(const ui::ViewGraph& graph, double scale) {
  return drawSnapshot(graph.screenSize(), scale,
                      [&](QtCanvas& canvas) { ui::drawGraph(canvas, graph); });
}

}  // namespace

Image renderNodeToImage(const ui::Node& root, const Size& size, double scale,
                        ui::ColorScheme scheme) {
  return Image(
      drawSnapshot(size, scale,
                   [&](QtCanvas& canvas) { ui::drawNodeTree(canvas, root, toStyle(scheme)); }),
      scale);
}

Image renderGraphToImage(const ui::ViewGraph& graph, double scale) {
  return Image(renderGraphPixels(graph, scale), scale);
}

Data renderGraphToPNG(const ui::ViewGraph& graph, double scale) {
  auto pixels = renderGraphPixels(graph, scale);
  // The PNG is encoded from a fresh canvas over the same bitmap the graph was drawn into.
  return render_support::pngBytes(render_support::canvasOver(*pixels));
}

}  // namespace tz
