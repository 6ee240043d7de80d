#include "utils/swiftui/scroll_view_state.h"

#include "utils/swiftui/frame_reading.h"
#include "utils/swiftui/view_modifier.h"

namespace tz {

ui::View ScrollViewStateReader::body(ui::Context& context, const ui::View& content) const {
  // Kept for the reader's old value only: nothing drawn depends on it, so a
  // scroll does not evaluate this body (and the content under it) again.
  std::shared_ptr<ScrollViewState> state =
      context.stateObject([&] { return std::make_shared<ScrollViewState>(initialState); });
  const Reader call = reader;
  auto notify = [call](const ScrollViewState& old, const ScrollViewState& now) {
    if (call) call(old, now);
  };

  // The area's own size. The change handler sits on the measuring background
  // itself, so frames that the content reports under the same key never
  // reach it, whatever order the platform combines them in.
  ui::View measure =
      ui::GeometryReader([](const ui::GeometryProxy& proxy) {
        return ui::View(Color::clear()).preference<FramePreferenceKey>(proxy.frameInLocal());
      }).onPreferenceChange<FramePreferenceKey>([state, notify](const Rect& frame) {
        const ScrollViewState old = *state;
        ScrollViewState now = old;
        now.size = frame.size;
        *state = now;
        notify(old, now);
      });

  return content.background(measure)
      .coordinateSpace(ScrollViewState::coordinateSpaceName)
      .onPreferenceChange<ScrollFramePreferenceKey>([state, notify](const Rect& frame) {
        const ScrollViewState old = *state;
        ScrollViewState now = old;
        now.contentSize = frame.size;
        now.contentOffset = frame.origin;
        *state = now;
        notify(old, now);
      });
}

ui::View readScrollViewState(const ui::View& view, ScrollViewStateReader::Reader reader) {
  return modified(view, ScrollViewStateReader{ScrollViewState{}, std::move(reader)});
}

}  // namespace tz
