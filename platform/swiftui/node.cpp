/*
 * Implements Node's layout, motion and lookup behavior. `sizeThatFits` memoizes `computeSize` in a
 * four-entry cache, and `place` records the placed frame and safe area, either skipping unchanged
 * work, shifting a laid-out subtree with `moveBy`, or placing fully through `placeChildren`. The
 * presentation methods blend from a Track's start values to the current ones by animation
 * progress. Free helpers walk a tree, resolve named coordinate spaces and shrink safe-area insets
 * for a child.
 */
#include "swiftui/node.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "swiftui/inspection.h"

namespace tz::ui {

const NodeInteraction& Node::interaction() const {
  // Nodes without an interaction record share one static empty record, so reading never allocates.
  static const NodeInteraction kNone;
  return interaction_ ? *interaction_ : kNone;
}

NodeInteraction& Node::mutableInteraction() {
  // The record is created on first write.
  if (!interaction_) interaction_ = std::make_unique<NodeInteraction>();
  return *interaction_;
}

Size Node::sizeThatFits(const ProposedSize& proposal) {
  NodeLayout& l = layout;
  // Lookup compares proposals by exact equality.
  for (int i = 0; i < l.cacheCount_; ++i) {
    if (l.cache_[i].proposal == proposal) return l.cache_[i].size;
  }
  const Size size = computeSize(proposal);
  // A ring buffer of four results: a fifth new proposal overwrites slot 0, and the count stops at
  // 4.
  l.cache_[l.cacheNext_] = {proposal, size};
  l.cacheNext_ = (l.cacheNext_ + 1) % 4;
  l.cacheCount_ = std::min(l.cacheCount_ + 1, 4);
  return size;
}

namespace {

// Counts full placements only; skipped and shifted placements do not count.
std::atomic<std::uint64_t> placedCount{0};

}  // namespace

std::uint64_t nodesPlaced() { return placedCount.load(); }

void Node::place(const Rect& newFrame, const EdgeInsets& safeArea) {
  NodeLayout& l = layout;
  // With the same safe area, an identical frame returns at once; a pure move of an already placed
  // subtree is shifted, e.g. (0,0,100,50) to (10,20,100,50) calls moveBy(10, 20).
  if (l.placed_ && l.placedSafeArea_ == safeArea) {
    if (l.placedFrame_ == newFrame) return;
    if (l.placedFrame_.size == newFrame.size && !placesByPosition() && childrenPlaced()) {
      moveBy(newFrame.minX() - l.placedFrame_.minX(), newFrame.minY() - l.placedFrame_.minY());
      return;
    }
  }
  ++placedCount;
  l.placed_ = true;
  l.placedFrame_ = newFrame;
  l.placedSafeArea_ = safeArea;
  frame = newFrame;
  placeChildren(newFrame, safeArea);
}

bool Node::childrenPlaced() const {
  const auto placed = [](const NodePtr& child) { return child->layout.placed_; };
  return std::all_of(children.begin(), children.end(), placed) &&
         (!effects.mask || placed(effects.mask));
}

// Translates frames, clip path and content shape, then re-places each child and the mask at its
// old frame shifted by the same amount, which takes the move path again lower down.
void Node::moveBy(double dx, double dy) {
  layout.placedFrame_ = layout.placedFrame_.offsetBy(dx, dy);
  frame = frame.offsetBy(dx, dy);
  if (effects.clipPath) effects.clipPath = effects.clipPath->translated(dx, dy);
  if (interaction_ && interaction_->contentShape)
    interaction_->contentShape = interaction_->contentShape->translated(dx, dy);
  if (content) content->moveBy(dx, dy);
  const auto follow = [dx, dy](Node& child) {
    child.place(child.layout.placedFrame_.offsetBy(dx, dy), child.layout.placedSafeArea_);
  };
  for (const NodePtr& child : children) follow(*child);
  if (effects.mask) follow(*effects.mask);
}

Size Node::computeSize(const ProposedSize& proposal) {
  // Default sizing: the first child's size, or zero with no children.
  if (children.empty()) return Size{};
  return children.front()->sizeThatFits(proposal);
}

void Node::placeChildren(const Rect& newFrame, const EdgeInsets& safeArea) {
  // Default placement gives every child this node's full frame and safe area.
  for (const NodePtr& child : children) child->place(newFrame, safeArea);
  // A single content that grew into the unsafe area takes this node along.
  if (children.size() == 1 && children.front()->layout.extendsIntoUnsafeArea) {
    frame = children.front()->frame;
    layout.extendsIntoUnsafeArea = true;
  }
}

namespace {

double progressOf(const Node::Track& track, double now) {
  return track.animation.progressAt(now - track.start);
}

double mixed(double from, double to, double t) { return from + (to - from) * t; }

}  // namespace

Rect Node::presentationFrame(double now) const {
  const std::optional<Track>& track = motion.track;
  if (!track) return frame;
  // Each value moves linearly from the Track's start value to the current one, e.g. x from 0 to
  // 100 at progress 0.25 gives 25.
  const double t = progressOf(*track, now);
  return {mixed(track->fromFrame.origin.x, frame.origin.x, t),
          mixed(track->fromFrame.origin.y, frame.origin.y, t),
          mixed(track->fromFrame.size.width, frame.size.width, t),
          mixed(track->fromFrame.size.height, frame.size.height, t)};
}

double Node::presentationOpacity(double now) const {
  const std::optional<Track>& track = motion.track;
  if (!track) return effects.opacity;
  return mixed(track->fromOpacity, effects.opacity, progressOf(*track, now));
}

Size Node::presentationScale(double now) const {
  const std::optional<Track>& track = motion.track;
  const Size& scale = effects.scale;
  if (!track) return scale;
  const double t = progressOf(*track, now);
  return {mixed(track->fromScale.width, scale.width, t),
          mixed(track->fromScale.height, scale.height, t)};
}

double Node::presentationRotation(double now) const {
  const std::optional<Track>& track = motion.track;
  if (!track) return effects.rotation;
  return mixed(track->fromRotation, effects.rotation, progressOf(*track, now));
}

bool Node::isAnimating(double now) const {
  const std::optional<Track>& track = motion.track;
  // True until the track's start plus the animation's total duration.
  return track && now < track->start + track->animation.totalDuration();
}

const Node* Node::coordinateSpace(const std::string& name) const {
  // Starts at this node itself, so the nearest matching node on the parent chain wins.
  for (const Node* node = this; node; node = node->parent) {
    if (node->layout.coordinateSpaceName == name) return node;
  }
  return nullptr;
}

Rect Node::frameIn(const std::string& name) const {
  const Node* space = coordinateSpace(name);
  // An unknown name leaves the frame unchanged; otherwise the frame is made relative to that
  // node's origin, e.g. (50,80) in a space at (20,30) gives (30,50).
  if (!space) return frame;
  return frame.offsetBy(-space->frame.origin.x, -space->frame.origin.y);
}

// Depth-first, parent before children; a node's mask is not visited.
void forEachNode(const Node& root, const std::function<void(const Node&)>& visit) {
  visit(root);
  for (const NodePtr& child : root.children) forEachNode(*child, visit);
}

EdgeInsets childSafeArea(const Rect& parent, const EdgeInsets& insets, const Rect& child) {
  EdgeInsets result;
  // Each inset shrinks by the child's distance from that parent edge, never below 0; e.g. top
  // inset 20 with the child 8 lower gives 12, and 30 lower gives 0.
  result.top = std::max(0.0, insets.top - (child.minY() - parent.minY()));
  result.left = std::max(0.0, insets.left - (child.minX() - parent.minX()));
  result.bottom = std::max(0.0, insets.bottom - (parent.maxY() - child.maxY()));
  result.right = std::max(0.0, insets.right - (parent.maxX() - child.maxX()));
  return result;
}

}  // namespace tz::ui
