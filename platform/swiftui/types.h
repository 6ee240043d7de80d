#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "foundation/option_set.h"
#include "graphics/geometry.h"

namespace tz::ui {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class Axis { horizontal, vertical };

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() {
    return {HorizontalAlignment::leading, VerticalAlignment::center};
  }
  static constexpr Alignment trailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::center};
  }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() {
    return {HorizontalAlignment::center, VerticalAlignment::bottom};
  }
  static constexpr Alignment topLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::top};
  }
  static constexpr Alignment topTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::top};
  }
  static constexpr Alignment bottomLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::bottom};
  }
  static constexpr Alignment bottomTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
  }

  friend constexpr bool operator==(const Alignment&, const Alignment&) = default;
};

// Where a child of `size` sits inside `bounds` for an alignment.
inline Point alignedOrigin(const Rect& bounds, Size size, Alignment alignment) {
  double x = bounds.origin.x;
  double y = bounds.origin.y;
  switch (alignment.horizontal) {
    case HorizontalAlignment::leading:
      break;
    case HorizontalAlignment::center:
      x += (bounds.size.width - size.width) / 2;
      break;
    case HorizontalAlignment::trailing:
      x += bounds.size.width - size.width;
      break;
  }
  switch (alignment.vertical) {
    case VerticalAlignment::top:
      break;
    case VerticalAlignment::center:
      y += (bounds.size.height - size.height) / 2;
      break;
    case VerticalAlignment::bottom:
      y += bounds.size.height - size.height;
      break;
  }
  return {x, y};
}

// A point in a view's unit square: (0, 0) top-leading, (1, 1) bottom-trailing.
struct UnitPoint {
  double x = 0.5;
  double y = 0.5;

  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }

  friend constexpr bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

enum class Edge : std::uint8_t { top = 1, leading = 2, bottom = 4, trailing = 8 };

// A set of edges.
struct Edges : OptionSet<Edges, std::uint8_t> {
  constexpr Edges() = default;
  constexpr Edges(Edge edge) : OptionSet{static_cast<std::uint8_t>(edge)} {}
  static constexpr Edges all() {
    return Edges(Edge::top) | Edge::leading | Edge::bottom | Edge::trailing;
  }
  static constexpr Edges horizontal() { return Edges(Edge::leading) | Edge::trailing; }
  static constexpr Edges vertical() { return Edges(Edge::top) | Edge::bottom; }
};

// A size a parent offers a child. An absent dimension asks for the child's
// ideal size; infinity asks for its largest.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;

  static constexpr ProposedSize unspecified() { return {}; }
  static ProposedSize of(Size size) { return {size.width, size.height}; }
  static ProposedSize infinite() { return {infinity, infinity}; }
  // The proposal with absent dimensions replaced.
  Size replacingUnspecified(Size fallback) const {
    return {width.value_or(fallback.width), height.value_or(fallback.height)};
  }

  friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

enum class ColorScheme { light, dark };

enum class Visibility { automatic, visible, hidden };

enum class ListStyle { plain, insetGrouped };

// A height a sheet can rest at.
struct PresentationDetent {
  enum class Kind { medium, large, height, fraction };
  Kind kind = Kind::large;
  double value = 0;

  static constexpr PresentationDetent medium() { return {Kind::medium, 0.5}; }
  static constexpr PresentationDetent large() { return {Kind::large, 1}; }
  static constexpr PresentationDetent height(double points) { return {Kind::height, points}; }
  static constexpr PresentationDetent fraction(double part) { return {Kind::fraction, part}; }
  // The sheet's height for the largest height a sheet can have.
  double resolve(double largest) const {
    const double h = kind == Kind::height ? value : largest * value;
    return std::clamp(h, 0.0, largest);
  }
  friend constexpr bool operator==(const PresentationDetent&, const PresentationDetent&) = default;
};

enum class ContentMode { fit, fill };

enum class TextAlignmentMode { leading, center, trailing };

enum class RoundedCornerStyle { circular, continuous };

// How a view's pixels combine with what is already drawn below it in the same
// layer: `normal` paints over it; `destinationOut` erases it where the view
// paints (by the view's coverage) and paints nothing itself.
enum class BlendMode { normal, destinationOut };

// A timing curve for animated changes, described for the renderer.
struct Animation {
  enum class Curve { linear, easeIn, easeOut, easeInOut, spring };
  Curve curve = Curve::easeInOut;
  double duration = 0.35;
  double delay = 0;
  // How many times the curve runs (0: for ever); with `autoreverses` every
  // other run goes back from the new value to the old.
  int repeatCount = 1;
  bool autoreverses = false;

  static Animation linear(double duration = 0.35) { return {Curve::linear, duration}; }
  static Animation easeIn(double duration = 0.35) { return {Curve::easeIn, duration}; }
  static Animation easeOut(double duration = 0.35) { return {Curve::easeOut, duration}; }
  static Animation easeInOut(double duration = 0.35) { return {Curve::easeInOut, duration}; }
  static Animation spring(double duration = 0.5) { return {Curve::spring, duration}; }
  static Animation defaultAnimation() { return {}; }
  Animation delayed(double seconds) const {
    Animation copy = *this;
    copy.delay = seconds;
    return copy;
  }
  Animation repeatForever(bool autoreverses = true) const {
    Animation copy = *this;
    copy.repeatCount = 0;
    copy.autoreverses = autoreverses;
    return copy;
  }
  Animation repeatCountTimes(int count, bool autoreverses = true) const {
    Animation copy = *this;
    copy.repeatCount = std::max(1, count);
    copy.autoreverses = autoreverses;
    return copy;
  }
  // The curve's progress (0..1) at a fraction (0..1) of the duration.
  double progress(double fraction) const;
  // The progress `elapsed` seconds after the start, repeats and reversals
  // included (1 once every run is over).
  double progressAt(double elapsed) const;
  // How long all runs last (infinity for ever).
  double totalDuration() const;

  friend bool operator==(const Animation&, const Animation&) = default;
};

// How a view enters and leaves when it is inserted or removed with animation.
struct Transition {
  enum class Kind { identity, opacity, move, scale, slide };
  Kind kind = Kind::opacity;
  Edge edge = Edge::bottom;  // for move
  double scale = 0;          // for scale

  static Transition identity() { return {Kind::identity, Edge::bottom, 0}; }
  static Transition opacity() { return {Kind::opacity, Edge::bottom, 0}; }
  static Transition move(Edge edge) { return {Kind::move, edge, 0}; }
  static Transition scaleFrom(double scale = 0) { return {Kind::scale, Edge::bottom, scale}; }
  static Transition slide() { return {Kind::slide, Edge::leading, 0}; }

  friend bool operator==(const Transition&, const Transition&) = default;
};

}  // namespace tz::ui
