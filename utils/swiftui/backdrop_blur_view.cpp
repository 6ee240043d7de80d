#include "utils/swiftui/backdrop_blur_view.h"

#include <utility>

#include "graphics/canvas.h"
#include "graphics/path.h"
#include "swiftui/drawing.h"
#include "swiftui/equatable_view.h"
#include "utils/swiftui/backdrop_view.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

ui::View BackdropBlurView::body(ui::Context&) const { return backdropBlur(radius, opaque); }

namespace {

// The embedded backdrop view, under the blur the tree asks for, draws
// nothing: shown, it tells the window that this area reads what lies beneath,
// which the window then keeps, so a change beneath redraws what it carries to.
// The blur itself is drawn in the tree's order, so it reads what was drawn
// before it and lies under what comes after; it repeats the pixels at its
// edges, so it is opaque either way.
struct BackdropBlurLayers {
  double radius = 0;
  bool opaque = false;

  ui::View body(ui::Context&) const {
    ui::View backdrop = swiftUIView(UIBackdropView::make()).view().blur(radius, opaque);
    if (!(radius > 0)) backdrop = backdrop.hidden();
    // The blur draws from its radius alone (what lies beneath is the
    // window's to follow): built again, it marks nothing for drawing.
    return ui::ZStack(
        {backdrop, ui::CanvasView(radius, [radius = radius](Canvas& canvas, const Size& size) {
           if (!(radius > 0)) return;
           canvas.drawBackdropBlur(Path::rect(Rect(0, 0, size.width, size.height)), radius);
         })});
  }
};

}  // namespace

// Built again with the same values, the layers keep their nodes and mark
// nothing for drawing.
ui::View backdropBlur(double radius, bool opaque) {
  return ui::EquatableView(std::pair{radius, opaque}, [](const std::pair<double, bool>& values) {
    return ui::View(BackdropBlurLayers{values.first, values.second});
  });
}

}  // namespace tz
