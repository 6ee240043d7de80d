#include "swiftui/detail/scroll_damage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/update_damage.h"
#include "swiftui/drawing.h"

namespace tz::ui::detail {
namespace {

constexpr double kTolerance = 1e-6;

bool overlaps(const Rect& a, const Rect& b) {
  const Rect common = a.intersection(b);
  return !common.isNull() && common.width() > kTolerance && common.height() > kTolerance;
}

bool draws(const Node& node) {
  return !node.effects.hidden && node.content && !paintsNothing(node);
}

// How far a node's picture may reach beyond its frame.
Rect reach(const Node& node) {
  double spread = 1 + 3 * node.effects.blurRadius;
  if (node.content) spread += node.content->strokeWidth();
  return node.frame.insetBy(-spread, -spread);
}

// Effects that do not move with a plain shift of the picture.
bool shiftsPlainly(const Node& node, double now) {
  return node.effects.blurRadius == 0 && !node.effects.mask && !node.effects.clipPath &&
         node.effects.scale == Size{1, 1} && node.effects.rotation == 0 &&
         node.effects.blendMode == BlendMode::normal && !node.isAnimating(now);
}

// A fill of one colour over all of `clip`; `opaque` when nothing shows through.
bool isPlainFillOver(const Node& node, const Rect& clip, double now, bool& opaque) {
  const ShapeContent* shape = node.contentAs<ShapeContent>();
  if (!shape || !shape->fill || shape->fill->kind != Fill::Kind::color || shape->stroke ||
      !shiftsPlainly(node, now)) {
    return false;
  }
  const double radius = shape->cornerRadius;
  if (!node.frame.insetBy(radius, radius).contains(clip) &&
      !(radius == 0 && node.frame.contains(clip))) {
    return false;
  }
  if (shape->fill->color.alpha() >= 1 && node.effects.opacity >= 1) opaque = true;
  return true;
}

// Whether two nodes of one identity paint the same (their frames aside).
bool sameLook(const Node& a, const Node& b) {
  if (&a == &b) return true;
  return a.effects.opacity == b.effects.opacity &&
         contentLooksAlike(a.content.get(), b.content.get());
}

bool isScrollIndicator(const Node& node) {
  const ScrollNode* scroll = node.parent ? node.parent->scrollView() : nullptr;
  return scroll && scroll->isIndicator(node);
}

void collectShown(const NodePtr& node, const Rect& clip, ScrollSnapshot& snapshot) {
  if (node->effects.hidden) return;
  if (isScrollIndicator(*node)) {
    snapshot.indicators.push_back(node->frame);
    return;
  }
  if (draws(*node) && overlaps(reach(*node), clip)) snapshot.shown.emplace_back(node, node->frame);
  for (const NodePtr& child : node->children) collectShown(child, clip, snapshot);
}

void findScrolls(const NodePtr& node, const std::unordered_set<std::uint64_t>& identities,
                 std::vector<ScrollSnapshot>& out) {
  if (const ScrollNode* scroll = node->scrollView(); scroll && identities.count(node->identity)) {
    ScrollSnapshot snapshot;
    snapshot.identity = node->identity;
    snapshot.clip = scroll->visibleRect();
    for (const NodePtr& child : node->children) collectShown(child, snapshot.clip, snapshot);
    out.push_back(std::move(snapshot));
  }
  for (const NodePtr& child : node->children) findScrolls(child, identities, out);
}

const Node* findIdentity(const Node& node, std::uint64_t identity) {
  if (node.identity == identity && node.scrollView()) return &node;
  for (const NodePtr& child : node.children) {
    if (const Node* found = findIdentity(*child, identity)) return found;
  }
  return nullptr;
}

// The one distance everything the scroll view showed before and still shows
// moved by; none when things moved apart, changed, or came or went outside
// the strip that moved in or out.
std::optional<Point> commonShift(const Node& scroll, const Rect& clip, const ScrollSnapshot& before,
                                 double now) {
  // Rows may be built again: nodes are matched by identity, in drawing order.
  struct Before {
    const Node* node;
    Rect frame;
    bool matched = false;
  };
  std::unordered_map<std::uint64_t, std::vector<Before>> previous;
  for (const auto& [node, frame] : before.shown) {
    previous[node->identity].push_back({node.get(), frame});
  }
  std::unordered_map<std::uint64_t, std::size_t> used;
  ScrollSnapshot after;
  for (const NodePtr& child : scroll.children) collectShown(child, clip, after);
  std::optional<Point> by;
  std::vector<const Node*> arrived;
  for (const auto& [node, frame] : after.shown) {
    auto found = previous.find(node->identity);
    std::size_t& index = used[node->identity];
    if (found == previous.end() || index >= found->second.size()) {
      arrived.push_back(node.get());
      continue;
    }
    Before& earlier = found->second[index++];
    earlier.matched = true;
    const Point moved{frame.minX() - earlier.frame.minX(), frame.minY() - earlier.frame.minY()};
    if (!(frame.size == earlier.frame.size) || !sameLook(*node, *earlier.node) ||
        !shiftsPlainly(*node, now)) {
      return std::nullopt;
    }
    if (!by) {
      by = moved;
    } else if (std::abs(by->x - moved.x) > kTolerance || std::abs(by->y - moved.y) > kTolerance) {
      return std::nullopt;
    }
  }
  if (!by) return std::nullopt;
  // What arrived lies in the strip that moved in; what left moved out.
  const Rect kept = clip.offsetBy(by->x, by->y).intersection(clip);
  for (const Node* node : arrived) {
    if (overlaps(reach(*node), kept)) return std::nullopt;
  }
  for (const auto& [identity, nodes] : previous) {
    for (const Before& earlier : nodes) {
      if (!earlier.matched && overlaps(earlier.frame.offsetBy(by->x, by->y), clip)) {
        return std::nullopt;
      }
    }
  }
  return by;
}

// Beneath the content: plain fills over the whole area only. Above it:
// whatever overlaps is drawn again where it is and where its moved picture
// went. False when something beneath is not a plain fill.
bool coverAround(const Node& layer, const Node& scroll, double now, GraphDamage::Move& move,
                 std::vector<Rect>& areas) {
  const Rect& clip = move.clip;
  const Point& by = move.by;
  bool before_scroll = true;
  bool ok = true;
  std::function<void(const Node&)> visit = [&](const Node& node) {
    if (!ok) return;
    if (&node == &scroll) {
      before_scroll = false;
      return;
    }
    if (node.effects.hidden) return;
    if (draws(node) && overlaps(reach(node), clip)) {
      if (before_scroll) {
        ok = isPlainFillOver(node, clip, now, move.opaqueBelow);
      } else {
        Rect area = reach(node);
        if (node.isAnimating(now))
          area = area.unionWith(node.presentationFrame(now).insetBy(-1, -1));
        areas.push_back(area.intersection(clip));
        areas.push_back(area.offsetBy(by.x, by.y).intersection(clip));
      }
    }
    for (const NodePtr& child : node.children) visit(*child);
  };
  visit(layer);
  return ok;
}

// The move of one scroll view, with the areas to draw again after it; none
// when moving the picture would not give what drawing it again gives.
std::optional<GraphDamage::Move> moveOf(const Node& layer, const ScrollSnapshot& before, double now,
                                        std::vector<Rect>& areas) {
  const Node* scroll = findIdentity(layer, before.identity);
  if (!scroll) return std::nullopt;
  const Rect clip = scroll->frame;
  if (clip.isNull() || clip.isEmpty() || !(clip == before.clip)) return std::nullopt;
  for (const Node* n = scroll; n; n = n->parent) {
    if (!shiftsPlainly(*n, now) || n->effects.hidden) return std::nullopt;
  }
  const std::optional<Point> by = commonShift(*scroll, clip, before, now);
  if (!by) return std::nullopt;
  GraphDamage::Move move{clip, *by, false};
  if (!coverAround(layer, *scroll, now, move, areas)) return std::nullopt;
  for (const Rect& indicator : before.indicators) {
    areas.push_back(indicator.insetBy(-1, -1).offsetBy(by->x, by->y).intersection(clip));
  }
  for (const NodePtr& child : scroll->children) {
    if (isScrollIndicator(*child)) areas.push_back(child->frame.insetBy(-1, -1));
  }
  return move;
}

}  // namespace

std::vector<ScrollSnapshot> snapshotScrolls(const Node& layer,
                                            const std::unordered_set<std::uint64_t>& identities) {
  std::vector<ScrollSnapshot> out;
  for (const NodePtr& child : layer.children) findScrolls(child, identities, out);
  if (const ScrollNode* scroll = layer.scrollView(); scroll && identities.count(layer.identity)) {
    ScrollSnapshot snapshot;
    snapshot.identity = layer.identity;
    snapshot.clip = scroll->visibleRect();
    for (const NodePtr& child : layer.children) collectShown(child, snapshot.clip, snapshot);
    out.insert(out.begin(), std::move(snapshot));
  }
  return out;
}

GraphDamage scrollDamage(const Node& layer, const std::vector<ScrollSnapshot>& before, double now) {
  GraphDamage damage;
  if (before.empty()) return damage;
  std::vector<GraphDamage::Move> moves;
  std::vector<Rect> areas;
  for (const ScrollSnapshot& snapshot : before) {
    auto move = moveOf(layer, snapshot, now, areas);
    if (!move) return damage;
    moves.push_back(*move);
  }
  damage.everything = false;
  damage.moves = std::move(moves);
  for (const Rect& area : areas) {
    if (!area.isNull() && !area.isEmpty()) damage.areas.push_back(area);
  }
  return damage;
}

}  // namespace tz::ui::detail
