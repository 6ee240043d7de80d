#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "swiftui/node.h"
#include "swiftui/view_graph.h"

namespace tz::ui {

// Looking into a laid-out graph, for tests. Searches go through the layers
// frontmost first, each in drawing order; found nodes are valid until the
// graph's next update.
const Node* findNode(const ViewGraph& graph, const std::function<bool(const Node&)>& matches);
std::vector<const Node*> findAllNodes(const ViewGraph& graph,
                                      const std::function<bool(const Node&)>& matches);
const Node* findText(const ViewGraph& graph, const std::string& text);
// The text a Text shows or a text input holds; empty for other nodes.
const std::string& textOf(const Node& node);
// The text a Text draws in its frame, with the ellipsis where its frame or
// line limit cuts it; empty for other nodes.
std::string shownTextOf(const Node& node);
// The asset or symbol name of an Image; empty for other nodes.
const std::string& imageNameOf(const Node& node);
// The content of the kind `T` of a node a test found; throws when the node
// shows another kind, so that the test fails there.
template <typename T>
const T& contentOf(const Node& node) {
  const T* content = node.contentAs<T>();
  if (!content) throw std::logic_error("the node " + node.typeName + " shows another content");
  return *content;
}
const Node* findIdentifier(const ViewGraph& graph, const std::string& accessibilityIdentifier);
const Node* findType(const ViewGraph& graph, const std::string& typeName);
// The first ancestor of `node` (itself included) of a type, e.g. the Button
// around a found Text.
const Node* ancestorOfType(const Node& node, const std::string& typeName);
// The texts of all visible Text nodes, in drawing order.
std::vector<std::string> visibleTexts(const ViewGraph& graph);

// Process-wide, for tests: the nodes laid out by a placement so far. A node
// moved with its subtree, laid out as it was, does not count.
std::uint64_t nodesPlaced();

// Drives a graph with touches, as a finger would, and drains the main queue
// after each gesture so the resulting updates have run.
class TouchDriver {
 public:
  explicit TouchDriver(ViewGraph& graph) : graph_(graph) {}

  // A tap at the centre of the node (whatever is frontmost there gets it; a
  // Toggle's centre is its spacer: tap its "Switch").
  void tap(const Node& node);
  void tap(Point location);
  // Holds for `seconds` on the virtual clock, then lifts.
  void longPress(const Node& node, double seconds);
  // Presses at `from`, moves in `steps` steps to `to`, lifts; with
  // `secondsPerStep` the virtual clock advances between moves (a flick).
  void drag(Point from, Point to, int steps = 5, double secondsPerStep = 0);
  // Replaces the text of a text field or editor through its binding.
  void typeText(const Node& input, const std::string& text);

 private:
  void settle();
  ViewGraph& graph_;
};

}  // namespace tz::ui
