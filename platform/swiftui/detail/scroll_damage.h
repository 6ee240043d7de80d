#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "swiftui/node.h"
#include "swiftui/view_graph.h"

namespace tz::ui::detail {

// What a scroll view showed before an update: its visible area and the
// nodes that drew there, with their frames then.
struct ScrollSnapshot {
  std::uint64_t identity = 0;
  Rect clip;
  std::vector<std::pair<NodePtr, Rect>> shown;
  std::vector<Rect> indicators;
};

// Snapshots of the scroll views in `layer` whose identity is in `identities`.
std::vector<ScrollSnapshot> snapshotScrolls(const Node& layer,
                                            const std::unordered_set<std::uint64_t>& identities);

// What an update that only scrolled changed on screen: for each scroll view,
// its content moved by one distance, rows came into view only in the strip
// that moved in, and what lies beneath is a plain fill; then the picture
// there can be moved instead of drawn again. Everything, when not.
GraphDamage scrollDamage(const Node& layer, const std::vector<ScrollSnapshot>& before, double now);

}  // namespace tz::ui::detail
