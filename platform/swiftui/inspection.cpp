/*
 * Queries and drives the node trees of a ViewGraph. Searches cover the graph's layers from last to
 * first and walk each tree depth-first, visiting a node before its children. This means findNode
 * returns the first match in the last layer that has one. TouchDriver sends touch sequences
 * straight to its graph and then drains the main queue with runUntilIdle, so queued updates have
 * run before the next query.
 */
#include "swiftui/inspection.h"

#include "dispatch/main_queue.h"
#include "swiftui/detail/text_nodes.h"

namespace tz::ui {

namespace {

// Returns true only in firstOnly mode once a match is found, which stops the recursion at every
// level. Otherwise it returns false, so every node gets visited.
bool collect(const Node& node, const std::function<bool(const Node&)>& matches,
             std::vector<const Node*>& found, bool firstOnly) {
  if (matches(node)) {
    found.push_back(&node);
    if (firstOnly) return true;
  }
  for (const NodePtr& child : node.children) {
    if (collect(*child, matches, found, firstOnly)) return true;
  }
  return false;
}

bool isShown(const Node& node) {
  for (const Node* n = &node; n; n = n->parent) {
    // A node is not shown if it or any ancestor is hidden or has opacity zero or below. Frames are
    // not checked.
    if (n->effects.hidden || n->effects.opacity <= 0) return false;
  }
  return true;
}

}  // namespace

const Node* findNode(const ViewGraph& graph, const std::function<bool(const Node&)>& matches) {
  std::vector<const Node*> found;
  const auto& layers = graph.layers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (collect(**it, matches, found, true)) return found.front();
  }
  return nullptr;
}

std::vector<const Node*> findAllNodes(const ViewGraph& graph,
                                      const std::function<bool(const Node&)>& matches) {
  std::vector<const Node*> found;
  const auto& layers = graph.layers();
  // Results are grouped by layer, with the last layer's matches first, and in preorder within each
  // layer.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) collect(**it, matches, found, false);
  return found;
}

const Node* findText(const ViewGraph& graph, const std::string& text) {
  return findNode(graph, [&](const Node& node) {
    const auto* shown = node.contentAs<TextContent>();
    return shown && shown->text == text;
  });
}

const std::string& textOf(const Node& node) {
  // A function-local static gives an empty string that can be returned by reference for nodes
  // without text.
  static const std::string kNone;
  if (const auto* text = node.contentAs<TextContent>()) return text->text;
  // Plain text is checked first, then a text input's current text. Any other node gives the empty
  // string.
  if (const auto* input = node.contentAs<TextInputContent>()) return input->text;
  return kNone;
}

std::string shownTextOf(const Node& node) {
  const auto* text = node.contentAs<TextContent>();
  if (!text) return {};
  // Only text content counts here, and the node's frame is passed along with it. Other nodes give
  // an empty string.
  return detail::shownText(*text, node.frame);
}

const std::string& imageNameOf(const Node& node) {
  static const std::string kNone;
  const auto* image = node.contentAs<ImageContent>();
  return image ? image->imageName : kNone;
}

const Node* findIdentifier(const ViewGraph& graph, const std::string& identifier) {
  return findNode(graph,
                  [&](const Node& node) { return node.accessibilityIdentifier == identifier; });
}

const Node* findType(const ViewGraph& graph, const std::string& typeName) {
  return findNode(graph, [&](const Node& node) { return node.typeName == typeName; });
}

const Node* ancestorOfType(const Node& node, const std::string& typeName) {
  for (const Node* n = &node; n; n = n->parent) {
    if (n->typeName == typeName) return n;
  }
  return nullptr;
}

std::vector<std::string> visibleTexts(const ViewGraph& graph) {
  std::vector<std::string> texts;
  for (const Node* node : findAllNodes(
           graph, [](const Node& n) { return n.contentAs<TextContent>() && isShown(n); })) {
    texts.push_back(node->contentAs<TextContent>()->text);
  }
  return texts;
}

void TouchDriver::settle() { MainQueue::shared().runUntilIdle(); }

void TouchDriver::tap(const Node& node) { tap(node.frame.center()); }

void TouchDriver::tap(Point location) {
  // Begin and end come at the same point with no queue run between them, so no time passes for the
  // graph.
  graph_.touchBegan(location);
  graph_.touchEnded(location);
  settle();
}

void TouchDriver::longPress(const Node& node, double seconds) {
  const Point location = node.frame.center();
  graph_.touchBegan(location);
  // The queue is drained after the press begins, then the clock is advanced by seconds before the
  // release.
  settle();
  MainQueue::shared().advance(seconds);
  graph_.touchEnded(location);
  settle();
}

void TouchDriver::drag(Point from, Point to, int steps, double secondsPerStep) {
  graph_.touchBegan(from);
  // Steps below 1 count as 1, so at least one move is sent and the last one lands on `to`. For
  // example, from (0,0) to (10,0) in 2 steps moves to (5,0) and then (10,0).
  const int count = std::max(1, steps);
  for (int i = 1; i <= count; ++i) {
    // When secondsPerStep is zero or below, no time passes between moves.
    if (secondsPerStep > 0) MainQueue::shared().advance(secondsPerStep);
    const double t = static_cast<double>(i) / count;
    graph_.touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  graph_.touchEnded(to);
  settle();
}

void TouchDriver::typeText(const Node& input, const std::string& text) {
  const auto* field = input.contentAs<TextInputContent>();
  // The field's setText is called directly instead of sending keys. A node that is not an input or
  // has no setText is left unchanged, but the queue is still drained.
  if (field && field->setText) field->setText(text);
  settle();
}

}  // namespace tz::ui
