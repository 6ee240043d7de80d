#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "graphics/canvas.h"
#include "swiftui/node.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::ui {

// Draws a node and everything below it in drawing order, in root
// coordinates: opacity, scale, clips, masks, blur and blend modes apply to a
// node and its children as one picture. Nodes outside the canvas's clip
// bounds are skipped.
void drawNodeTree(Canvas& canvas, const Node& root, UserInterfaceStyle style);
// Draws every layer of the graph (root, sheets, alerts) in its colour scheme.
void drawGraph(Canvas& canvas, const ViewGraph& graph);

// A view that draws with its own closure: it takes the size it is offered
// (10 x 10 when none) and draws in its own coordinates, (0, 0) at its
// top-left corner, given its size.
using CanvasRenderer = std::function<void(Canvas& canvas, const Size& size)>;
View CanvasView(CanvasRenderer renderer);

// What a canvas draws from, when the closure draws from nothing else (and
// its size): canvases of equal keys in the same frame draw the same.
struct CanvasKey {
  std::shared_ptr<const void> value;
  bool (*equal)(const void*, const void*) = nullptr;
};
namespace detail {
View canvasView(CanvasRenderer renderer, CanvasKey key);
}  // namespace detail
// A canvas whose closure draws from `value` alone: built again with an equal
// value in the same frame, it counts as unchanged (no redrawing).
template <std::equality_comparable T>
View CanvasView(T value, CanvasRenderer renderer) {
  return detail::canvasView(
      std::move(renderer),
      {std::make_shared<const T>(std::move(value)), [](const void* a, const void* b) {
         return *static_cast<const T*>(a) == *static_cast<const T*>(b);
       }});
}

// What a CanvasView paints: its closure's drawing, which cannot be compared
// (unless it has a key). It takes no touches of its own, and the layer of a
// group around it is sized by the group's other drawing.
class CanvasContent : public ContentKind<CanvasContent> {
 public:
  CanvasRenderer renderer;
  CanvasKey key;

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool takesTouch(const Node&, Point) const override { return false; }
  std::optional<Rect> drawnArea(const Node&) const override { return Rect::null(); }
  bool sameAs(const NodeContent& other) const override;
};

// The node of a CanvasView.
class DrawingNode : public Node {
 public:
  explicit DrawingNode(CanvasRenderer renderer, CanvasKey key = {}) : Node("Canvas") {
    auto& content = setContent<CanvasContent>();
    content.renderer = std::move(renderer);
    content.key = std::move(key);
  }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
};

}  // namespace tz::ui
