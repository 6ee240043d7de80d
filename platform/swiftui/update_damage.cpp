#include "swiftui/detail/update_damage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "graphics/bitmap.h"
#include "swiftui/drawing.h"

namespace tz::ui::detail {
namespace {

// Above this share of the screen, an update draws everything again.
constexpr double kMostOfTheScreen = 0.6;
constexpr std::size_t kContainersLookedAt = 64;

// A node draws when its content paints something.
bool draws(const Node& node) { return node.content && !paintsNothing(node); }

AffineTransform about(const Rect& frame, const UnitPoint& anchor, const AffineTransform& around) {
  const double x = frame.minX() + anchor.x * frame.width();
  const double y = frame.minY() + anchor.y * frame.height();
  return AffineTransform::translation(-x, -y).concatenating(around).concatenating(
      AffineTransform::translation(x, y));
}

// From a node's coordinates to its parent's, as it is drawn.
AffineTransform ownTransform(const Node& node, Size scale, double rotation) {
  AffineTransform transform;
  if (rotation != 0)
    transform = about(node.frame, node.effects.rotationAnchor, AffineTransform::rotation(rotation));
  if (scale.width != 1 || scale.height != 1) {
    transform = transform.concatenating(about(node.frame, node.effects.scaleAnchor,
                                              AffineTransform::scale(scale.width, scale.height)));
  }
  return transform;
}

double lengthScale(const AffineTransform& transform) {
  const Size x = transform.apply(Size{1, 0});
  const Size y = transform.apply(Size{0, 1});
  return std::max(std::hypot(x.width, x.height), std::hypot(y.width, y.height));
}

class Painter {
 public:
  explicit Painter(std::vector<PaintedNode>& out) : out_(out) {}

  // The subtree's reach on screen.
  Rect visit(const NodePtr& node, const AffineTransform& toRoot, const Rect& clip) {
    if (node->effects.hidden || !(node->effects.opacity > 0)) return Rect::null();
    const AffineTransform transform =
        ownTransform(*node, node->effects.scale, node->effects.rotation).concatenating(toRoot);
    Rect inner = clip;
    if (node->effects.clipsToBounds) inner = inner.intersection(transform.apply(node->frame));
    if (node->effects.clipPath)
      inner = inner.intersection(transform.apply(node->effects.clipPath->boundingBox()));
    const std::size_t index = out_.size();
    out_.push_back({node, index, node->frame, Rect::null(), Rect::null(), node->effects.opacity,
                    node->effects.scale, node->effects.rotation, node->effects.blurRadius,
                    node->effects.blendMode, node->effects.clipsToBounds, node->effects.clipPath,
                    node->effects.mask});
    Rect own = Rect::null();
    if (draws(*node) && node->frame.isFinite()) {
      const double spread = 1 + std::max(0.0, node->content->strokeWidth());
      own = transform.apply(node->frame.insetBy(-spread, -spread)).intersection(inner);
    }
    Rect all = own;
    for (const NodePtr& child : node->children) {
      if (child) all = all.unionWith(visit(child, transform, inner));
    }
    if (node->effects.blurRadius > 0 && !all.isNull()) {
      const double spread = 3 * node->effects.blurRadius * lengthScale(transform);
      all = all.insetBy(-spread, -spread).intersection(clip);
    }
    out_[index].area = own;
    out_[index].subtree = all;
    out_[index].untransformed = transform.isIdentity();
    return all;
  }

 private:
  std::vector<PaintedNode>& out_;
};

bool sameEffects(const PaintedNode& a, const PaintedNode& b) {
  return a.opacity == b.opacity && a.scale == b.scale && a.rotation == b.rotation &&
         a.blurRadius == b.blurRadius && a.blendMode == b.blendMode &&
         a.clipsToBounds == b.clipsToBounds && a.clipPath == b.clipPath && a.mask == b.mask &&
         (!(a.clipsToBounds || a.mask || a.scale != Size{1, 1} || a.rotation != 0) ||
          a.frame == b.frame);
}

// The areas on screen, without those inside another: the nodes of one
// changed view mostly lie inside each other, and counted one by one they
// would add up to more than they cover.
std::vector<Rect> distinctAreas(const std::vector<Rect>& areas, const Rect& screen) {
  std::vector<Rect> shown;
  for (const Rect& area : areas) {
    const Rect part = area.intersection(screen);
    if (!part.isNull() && !part.isEmpty()) shown.push_back(part);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Rect& a, const Rect& b) {
    return a.width() * a.height() > b.width() * b.height();
  });
  // Largest first; each is looked up in the largest few kept, which hold
  // the rest of their view.
  std::vector<Rect> distinct;
  for (const Rect& area : shown) {
    const auto end = distinct.begin() +
                     static_cast<std::ptrdiff_t>(std::min(distinct.size(), kContainersLookedAt));
    const bool inside =
        std::any_of(distinct.begin(), end, [&](const Rect& kept) { return kept.contains(area); });
    if (!inside) distinct.push_back(area);
  }
  return distinct;
}

// The nodes of the last picture by identity: those of one identity are
// matched in drawing order, each identity's first unmatched node, then the
// next. Sorted once, without a hash node per entry.
class BeforeByIdentity {
 public:
  explicit BeforeByIdentity(const std::vector<PaintedNode>& before) {
    entries_.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      entries_.emplace_back(before[i].node->identity, i);
    std::sort(entries_.begin(), entries_.end());
    next_.resize(entries_.size());
    for (std::size_t i = 0; i < next_.size(); ++i) next_[i] = i;
  }

  // The next unmatched node of `identity` in the last picture, if any.
  std::optional<std::size_t> take(std::uint64_t identity) {
    const auto first =
        std::lower_bound(entries_.begin(), entries_.end(), Entry{identity, std::size_t{0}});
    if (first == entries_.end() || first->first != identity) return std::nullopt;
    // The first entry of an identity keeps where its next unmatched one is.
    std::size_t& at = next_[static_cast<std::size_t>(first - entries_.begin())];
    if (at >= entries_.size() || entries_[at].first != identity) return std::nullopt;
    return entries_[at++].second;
  }

 private:
  using Entry = std::pair<std::uint64_t, std::size_t>;
  std::vector<Entry> entries_;
  std::vector<std::size_t> next_;
};

void add(std::vector<Rect>& areas, const Rect& area) {
  if (!area.isNull() && !area.isEmpty() && area.isFinite()) areas.push_back(area);
}

}  // namespace

std::vector<PaintedNode> paintedNodes(const NodePtr& layer, std::size_t expected) {
  std::vector<PaintedNode> out;
  out.reserve(expected);
  Painter painter(out);
  if (layer) painter.visit(layer, AffineTransform(), Rect(-1e7, -1e7, 2e7, 2e7));
  return out;
}

bool paintsNothing(const Node& node) { return node.content && node.content->paintsNothing(); }

bool paintsTheSame(const Node& a, const Node& b) {
  if (&a == &b) return true;
  return a.frame == b.frame && sameContent(a.content.get(), b.content.get());
}

GraphDamage updateDamage(const std::vector<PaintedNode>& before,
                         const std::vector<PaintedNode>& after, const Rect& screen) {
  BeforeByIdentity earlier(before);
  std::vector<bool> matched(before.size(), false);
  std::vector<Rect> areas;
  std::size_t lastOrder = 0;
  bool any = false;
  for (const PaintedNode& now : after) {
    const std::optional<std::size_t> found = earlier.take(now.node->identity);
    if (!found) {
      add(areas, now.subtree);
      continue;
    }
    const PaintedNode& old = before[*found];
    matched[old.order] = true;
    if (!sameEffects(old, now)) {
      add(areas, old.subtree);
      add(areas, now.subtree);
    } else if ((draws(*old.node) || draws(*now.node)) &&
               (!(old.area == now.area) || !paintsTheSame(*old.node, *now.node) ||
                (any && old.order < lastOrder))) {
      // Moved, changed, or now drawn over what it lay beneath; a content
      // that changed in place may tell which parts changed (a keystroke in
      // a long text: its line).
      std::optional<std::vector<Rect>> parts;
      if (old.area == now.area && !(any && old.order < lastOrder) && old.untransformed &&
          now.untransformed && old.node->frame == now.node->frame && old.node->content &&
          now.node->content && draws(*old.node) && draws(*now.node))
        parts = now.node->content->changedAreas(*old.node->content, *now.node);
      if (parts) {
        for (const Rect& part : *parts) add(areas, part.intersection(now.area));
      } else {
        add(areas, old.area);
        add(areas, now.area);
      }
    }
    lastOrder = std::max(lastOrder, old.order);
    any = true;
  }
  for (const PaintedNode& old : before) {
    if (!matched[old.order]) add(areas, old.subtree);
  }

  GraphDamage damage;
  std::vector<Rect> shown = distinctAreas(areas, screen);
  double covered = 0;
  for (const Rect& area : shown) covered += area.width() * area.height();
  if (covered > kMostOfTheScreen * screen.width() * screen.height()) return damage;
  damage.everything = false;
  damage.areas = std::move(shown);
  return damage;
}

}  // namespace tz::ui::detail
