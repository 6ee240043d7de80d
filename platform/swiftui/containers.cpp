/*
 * Builds the scroll view, scroll reader and geometry reader containers, and lets a reader's proxy
 * scroll to a view by its explicit id. The scroll view keeps its state in its identity's storage,
 * shares it with the node, and carries a scroll gesture. The reader passes its content a proxy
 * that holds a weak reference to the graph and the reader's own identity. scrollTo uses these to
 * find the innermost scroll view inside that reader whose content holds the id, then sets its
 * target and invalidates it. The geometry reader builds nothing at once and keeps a captured build
 * point for later.
 */
#include <algorithm>

#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/lazy_stack.h"
#include "swiftui/view.h"

namespace tz::ui {

using detail::adopt;
using detail::Builder;
using detail::combine;

View ScrollView(View content, Axis axis, bool showsIndicators) {
  return View("ScrollView", [content = std::move(content), axis, showsIndicators](
                                Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // The state lives in the storage of this identity and is handed to the node, not created by
    // the node.
    auto state = b.storage(id).shared<detail::ScrollState>(detail::kScrollState,
                                                           [] { return detail::ScrollState{}; });
    auto node = b.make<detail::ScrollNode>(id, axis, state, showsIndicators);
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::scroll;
    node->mutableInteraction().gestures.push_back(std::move(gesture));
    {
      Builder::Scope scope(b);
      // The content is built with no stack axis set, as if it were not inside a stack.
      b.stackAxis.reset();
      adopt(*node, b.buildSingle(content, combine(id, 1)));
    }
    out.push_back(node);
  });
}

View ScrollViewReader(std::function<View(ScrollViewProxy)> content) {
  return View("ScrollViewReader", [content = std::move(content)](Builder& b, std::uint64_t id,
                                                                 std::vector<NodePtr>& out) {
    auto node = b.make<Node>(id, "ScrollViewReader");
    // The proxy keeps this reader's identity, which scrollTo uses to limit its search to scroll
    // views inside this reader.
    adopt(*node,
          b.buildSingle(content(ScrollViewProxy(b.graph.shared_from_this(), id)), combine(id, 1)));
    out.push_back(node);
  });
}

View GeometryReader(std::function<View(const GeometryProxy&)> content) {
  return View("GeometryReader", [content = std::move(content)](Builder& b, std::uint64_t id,
                                                               std::vector<NodePtr>& out) {
    // The node keeps the closure and a build point captured now, so the content can be built later
    // from the builder state of this moment.
    out.push_back(b.make<detail::GeometryReaderNode>(id, content, detail::BuildPoint::capture(b)));
  });
}

// With no node attached, the proxy reports its stored size at the origin.
Rect GeometryProxy::frameInGlobal() const { return node_ ? node_->frame : Rect(Point{}, size_); }

Rect GeometryProxy::frameIn(const std::string& coordinateSpace) const {
  return node_ ? node_->frameIn(coordinateSpace) : Rect(Point{}, size_);
}

namespace {

// Whether the content of a scroll view holds a view with this explicit
// identity, built or still a lazy row; scroll views inside do not count.
bool holds(const Node& node, const std::string& id) {
  if (node.explicitId == id) return true;
  if (const detail::LazyStackNode* lazy = node.lazyStack()) {
    if (lazy->rows().find(id)) return true;
  }
  for (const NodePtr& child : node.children) {
    // Nested scroll views are skipped here; scrollHolding visits them in their own right.
    if (child->scrollView()) continue;
    if (holds(*child, id)) return true;
  }
  return false;
}

detail::ScrollNode* scrollHolding(Node& node, const std::string& id, bool insideReader,
                                  std::uint64_t reader) {
  // Once the walk passes the reader's node, every scroll view below it counts as inside the
  // reader.
  insideReader = insideReader || node.identity == reader;
  if (detail::ScrollNode* scroll = node.scrollView()) {
    // The innermost scroll view that holds it.
    for (const NodePtr& child : node.children) {
      // Descendants are searched first, so a deeper scroll view that holds the id is chosen over
      // this one.
      if (auto* inner = scrollHolding(*child, id, insideReader, reader)) return inner;
    }
    // The scroll view answers for itself only inside the reader, and only through its first child,
    // its content.
    if (insideReader && !scroll->children.empty() && holds(*scroll->children.front(), id))
      return scroll;
    return nullptr;
  }
  for (const NodePtr& child : node.children) {
    if (auto* found = scrollHolding(*child, id, insideReader, reader)) return found;
  }
  return nullptr;
}

}  // namespace

// The scroll view moves at its next layout, when the row is built and
// measured if it was not yet.
void ScrollViewProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor) const {
  const auto graph = graph_.lock();
  // If the graph is already gone, nothing happens.
  if (!graph) return;
  // Layers are searched from the last one back. Only the first scroll view found gets the target;
  // later layers win over earlier ones.
  for (auto it = graph->layers.rbegin(); it != graph->layers.rend(); ++it) {
    detail::ScrollNode* scroll = scrollHolding(**it, id, false, readerIdentity_);
    if (!scroll) continue;
    scroll->state->targetId = id;
    scroll->state->targetAnchor = anchor;
    scroll->state->stop();
    graph->invalidateNode(scroll->identity);
    return;
  }
}

}  // namespace tz::ui
