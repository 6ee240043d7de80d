/*
 * A Canvas that paints nothing and records fills and text for tests to inspect. A stack of states
 * holds the current transform and clip; save pushes a copy, restore pops, and layers reuse the
 * same stack. Fills, strokes and images become Fill entries whose bounds are already transformed
 * and clipped. Text is kept in the caller's coordinates and recorded only while the clip is not
 * empty.
 */
#pragma once

#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace tz::testing {

// A canvas that records what is painted (in its own coordinates) and keeps
// a rectangular clip, so tests can see what a drawing pass touched.
class RecordingCanvas : public Canvas {
 public:
  // Paints that fall wholly outside the clip are never recorded.
  struct Fill {
    Rect bounds;  // the painted path's bounds, in the canvas's coordinates
    Color color;
  };
  struct Text {
    std::string text;
    Rect rect;
  };

  // The first state holds a default transform and the given clip, and restore never pops it.
  explicit RecordingCanvas(const Rect& clip) { states_.push_back({{}, clip}); }

  std::vector<Fill> fills;
  std::vector<Text> texts;
  int layers = 0;

  void save() override { states_.push_back(states_.back()); }
  void restore() override {
    // Keeping the bottom state means unbalanced restore calls cannot empty the stack, so back()
    // stays valid.
    if (states_.size() > 1) states_.pop_back();
  }
  void concat(const AffineTransform& transform) override {
    states_.back().transform = transform.concatenating(states_.back().transform);
  }
  AffineTransform transform() const override { return states_.back().transform; }
  void clipToRect(const Rect& rect) override {
    State& state = states_.back();
    // The clip is stored in device coordinates: the rect is mapped by the current transform and
    // intersected, so a clip can only shrink.
    state.clip = state.clip.intersection(state.transform.apply(rect));
  }
  // Only a path's bounding box clips, so a round clip acts as its enclosing rectangle.
  void clipToPath(const Path& path) override { clipToRect(path.boundingBox()); }
  Rect clipBounds() const override {
    const State& state = states_.back();
    if (state.clip.isEmpty()) return {};
    // Maps the device clip back into current user space; an empty clip returns an empty Rect
    // without inverting the transform.
    return state.transform.inverted().apply(state.clip);
  }
  void setAlpha(double) override {}
  void fillPath(const Path& path, const Paint& paint) override { note(path, paint); }
  void strokePath(const Path& path, const Paint& paint, const StrokeStyle&) override {
    note(path, paint);
  }
  void drawImage(const Image&, const Rect& rect, const ImageDrawOptions&) override {
    // Images are recorded as a clear-coloured fill of their destination rect.
    note(Path::rect(rect), Color::clear());
  }
  void drawText(const AttributedString& text, const Rect& rect, UserInterfaceStyle) override {
    if (!states_.back().clip.isEmpty()) texts.push_back({text.string(), rect});
  }
  void drawTextLayout(const TextLayout& layout, Point origin, UserInterfaceStyle) override {
    if (!states_.back().clip.isEmpty()) {
      texts.push_back({layout.text().string(), Rect(origin, layout.size())});
    }
  }
  void beginLayer(const LayerOptions&) override {
    // Saving here lets endLayer's restore drop any clip or transform set inside the layer.
    ++layers;
    save();
  }
  void endLayer() override { restore(); }
  void drawBackdropBlur(const Path&, double) override {}

 private:
  struct State {
    AffineTransform transform;
    Rect clip;
  };
  void note(const Path& path, const Paint& paint) {
    const State& state = states_.back();
    // A 10×10 path at the origin under a translation of (5,5) with clip (0,0,12,12) is recorded
    // with bounds (5,5,7,7).
    const Rect painted = state.transform.apply(path.boundingBox()).intersection(state.clip);
    if (!painted.isEmpty()) fills.push_back({painted, paint.color});
  }
  std::vector<State> states_;
};

}  // namespace tz::testing
