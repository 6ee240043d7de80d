#include "utils/swiftui/backdrop_blur_view.h"

#include "utils/swiftui/backdrop_view.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

ui::View BackdropBlurView::body(ui::Context&) const { return backdropBlur(radius, opaque); }

ui::View backdropBlur(double radius, bool opaque) {
  return swiftUIView(UIBackdropView::make()).view().blur(radius, opaque);
}

}  // namespace tz
