#include "render/view_snapshot.h"

#include <QImage>

#include "foundation/file_manager.h"
#include "render/detail/canvas.h"
#include "render/detail/qt_canvas.h"
#include "render/detail/view_canvas.h"
#include "uikit/view_drawing.h"

namespace tz {

QImage render_support::renderViewCanvas(UIView& view, double scale) {
  view.layoutIfNeeded();
  QImage canvas = snapshotCanvas(view.presentationBounds().size, scale);
  {
    QtCanvas painter(canvas, AffineTransform::scale(scale, scale));
    drawViewHierarchy(painter, view);
  }
  return canvas;
}

Image renderViewToImage(UIView& view, double scale) {
  return render_support::toImage(render_support::renderViewCanvas(view, scale), scale);
}

Data renderViewToPNG(UIView& view, double scale) {
  return render_support::pngBytes(render_support::renderViewCanvas(view, scale));
}

void renderWindowToFile(UIWindow& window, const std::filesystem::path& path,
                        std::optional<double> scale) {
  const double pixelsPerPoint = scale.value_or(window.traitCollection().displayScale);
  FileManager::writeAtomically(path, renderViewToPNG(window, pixelsPerPoint));
}

}  // namespace tz
