#pragma once

#include <functional>
#include <string>
#include <utility>

#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// Where a frame is measured: the view's own space, the root's, or the space
// named by an ancestor through ui::View::coordinateSpace().
struct CoordinateSpace {
  enum class Kind { local, global, named };
  Kind kind = Kind::global;
  std::string name;

  static CoordinateSpace local() { return {Kind::local, {}}; }
  static CoordinateSpace global() { return {Kind::global, {}}; }
  static CoordinateSpace named(std::string name) { return {Kind::named, std::move(name)}; }
  // The space named "scroll-frame-reader", made once.
  static const CoordinateSpace& scrollFrameReader();

  Rect frameOf(const ui::GeometryProxy& proxy) const;
  friend bool operator==(const CoordinateSpace&, const CoordinateSpace&) = default;
};

// A frame reported upwards under the key `Key`, with a default of its own.
// Combining keeps the value already accumulated and ignores every next one.
template <typename Key>
struct FirstFramePreference {
  using Value = Rect;
  static Value defaultValue() { return storedDefault(); }
  static void setDefaultValue(Value value) { storedDefault() = value; }
  static void reduce(Value&, const std::function<Value()>&) {}

 private:
  static Value& storedDefault() {
    static Value value;
    return value;
  }
};

// A view's frame.
struct FramePreferenceKey : FirstFramePreference<FramePreferenceKey> {};

// The frame of scrolling content in the space "scroll-frame-reader".
struct ScrollFramePreferenceKey : FirstFramePreference<ScrollFramePreferenceKey> {};

// The view with a clear background that reports, under K, the view's frame
// in `space`.
template <ui::PreferenceKey K>
ui::View reportFrame(const ui::View& view, const CoordinateSpace& space) {
  return view.background(ui::GeometryReader([space](const ui::GeometryProxy& proxy) {
    return ui::View(Color::clear()).preference<K>(space.frameOf(proxy));
  }));
}

// reportFrame, then `action` with each new frame (only when it changes).
template <ui::PreferenceKey K>
ui::View onFrameChange(const ui::View& view, const CoordinateSpace& space,
                       std::function<void(const Rect&)> action) {
  return reportFrame<K>(view, space)
      .template onPreferenceChange<K>([action = std::move(action)](const Rect& frame) {
        if (action) action(frame);
      });
}

// For the content inside a scrolling area: reports its frame in the space
// "scroll-frame-reader" under ScrollFramePreferenceKey.
ui::View reportScrollFrame(const ui::View& view);

// The view becomes the space "scroll-frame-reader" and calls `action` with
// each new frame reported under ScrollFramePreferenceKey inside it.
ui::View onScrollFrameChange(const ui::View& view, std::function<void(const Rect&)> action);

}  // namespace tz
