#include "render/node_snapshot.h"

#include <QImage>

#include "render/detail/canvas.h"
#include "render/detail/qt_canvas.h"
#include "swiftui/drawing.h"

namespace tz {
namespace {

using render_support::QtCanvas;

UserInterfaceStyle toStyle(ui::ColorScheme scheme) {
  return scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
}

QImage renderGraphCanvas(const ui::ViewGraph& graph, double scale) {
  QImage image = render_support::snapshotCanvas(graph.screenSize(), scale);
  {
    QtCanvas canvas(image, AffineTransform::scale(scale, scale));
    ui::drawGraph(canvas, graph);
  }
  return image;
}

}  // namespace

Image renderNodeToImage(const ui::Node& root, const Size& size, double scale,
                        ui::ColorScheme scheme) {
  QImage image = render_support::snapshotCanvas(size, scale);
  {
    QtCanvas canvas(image, AffineTransform::scale(scale, scale));
    ui::drawNodeTree(canvas, root, toStyle(scheme));
  }
  return render_support::toImage(image, scale);
}

Image renderGraphToImage(const ui::ViewGraph& graph, double scale) {
  return render_support::toImage(renderGraphCanvas(graph, scale), scale);
}

Data renderGraphToPNG(const ui::ViewGraph& graph, double scale) {
  return render_support::pngBytes(renderGraphCanvas(graph, scale));
}

}  // namespace tz
