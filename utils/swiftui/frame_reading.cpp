/*
 * Resolves a geometry proxy's frame in a chosen coordinate space. It connects scrolling content to
 * its scrolling container through a shared space name and ScrollFramePreferenceKey.
 */
#include "utils/swiftui/frame_reading.h"

#include "utils/swiftui/scroll_view_state.h"

namespace tz {

const CoordinateSpace& CoordinateSpace::scrollFrameReader() {
  // Function-local static, built on the first call and returned as the same object on each later
  // call.
  static const CoordinateSpace space = named(ScrollViewState::coordinateSpaceName);
  return space;
}

Rect CoordinateSpace::frameOf(const ui::GeometryProxy& proxy) const {
  switch (kind) {
    case Kind::local:
      return proxy.frameInLocal();
    case Kind::global:
      return proxy.frameInGlobal();
    case Kind::named:
      return proxy.frameIn(name);
  }
  // Reached only for a kind value outside the three enumerators.
  return proxy.frameInGlobal();
}

ui::View reportScrollFrame(const ui::View& view) {
  return reportFrame<ScrollFramePreferenceKey>(view, CoordinateSpace::scrollFrameReader());
}

ui::View onScrollFrameChange(const ui::View& view, std::function<void(const Rect&)> action) {
  return view.coordinateSpace(ScrollViewState::coordinateSpaceName)
      .onPreferenceChange<ScrollFramePreferenceKey>(
          [action = std::move(action)](const Rect& frame) {
            if (action) action(frame);
          });
}

}  // namespace tz
