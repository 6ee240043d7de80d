#pragma once

#include <cstddef>
#include <vector>

#include "swiftui/node.h"
#include "swiftui/view_graph.h"

namespace tz::ui::detail {

// One shown node of a layer as it was drawn: where its own drawing and its
// subtree's reach on screen (root coordinates, after the scale, rotation and
// clips around it), and the effects it puts on its subtree.
struct PaintedNode {
  NodePtr node;
  std::size_t order = 0;  // drawing order within the layer
  Rect frame;
  Rect area;     // its own drawing
  Rect subtree;  // its drawing and its children's
  double opacity = 1;
  Size scale{1, 1};
  double rotation = 0;
  double blurRadius = 0;
  BlendMode blendMode = BlendMode::normal;
  bool clipsToBounds = false;
  std::optional<Path> clipPath;
  NodePtr mask;
  bool untransformed = true;  // drawn without a scale or rotation around it
};

// The shown nodes of `layer` in drawing order (`expected`: about how many).
std::vector<PaintedNode> paintedNodes(const NodePtr& layer, std::size_t expected = 0);

// A shape filled with a clear colour and not stroked (a measuring view).
bool paintsNothing(const Node& node);

// Whether two nodes of one identity draw the same picture in the same frame.
bool paintsTheSame(const Node& a, const Node& b);

// What changed on screen between two pictures of one layer: the areas of
// nodes that came, went, moved or look different. Everything, when the
// changes cover most of `screen`.
GraphDamage updateDamage(const std::vector<PaintedNode>& before,
                         const std::vector<PaintedNode>& after, const Rect& screen);

}  // namespace tz::ui::detail
