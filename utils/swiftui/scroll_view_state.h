#pragma once

#include <functional>

#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// What a scrolling area tells its owner: its own size, the size of its
// content and the content's origin in the space "scroll-frame-reader".
struct ScrollViewState {
  static constexpr const char* coordinateSpaceName = "scroll-frame-reader";

  Size size;
  Size contentSize;
  Point contentOffset;

  // Per axis, how far the content can still move before its far edge meets
  // the area's far edge: zero at the end, negative past it.
  Size distanceToEnd() const {
    return {contentSize.width - size.width + contentOffset.x,
            contentSize.height - size.height + contentOffset.y};
  }

  friend bool operator==(const ScrollViewState&, const ScrollViewState&) = default;
};

// Follows a scrolling area (the modified view) and the content inside it
// that reports its frame through reportScrollFrame(); calls `reader` with the
// old and the new state once for each change of either frame.
struct ScrollViewStateReader {
  using Reader = std::function<void(const ScrollViewState& old, const ScrollViewState& now)>;

  ScrollViewState initialState;
  Reader reader;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

// Applies ScrollViewStateReader with a zero state.
ui::View readScrollViewState(const ui::View& view, ScrollViewStateReader::Reader reader);

}  // namespace tz
