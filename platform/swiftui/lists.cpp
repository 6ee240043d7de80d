/*
 * Builds lists as a lazily built vertical stack of rows inside a scroll view, each row drawn as a
 * padded cell with separators, rounded card corners in the inset-grouped style, and
 * swipe-to-delete for rows whose ForEach has an onDelete action. List hands the stack a decorate
 * function that wraps each built row through listRow. listRow builds the row's content while the
 * builder's listRow pointer names that row's stored options, so the listRowInsets,
 * listRowBackground and listRowSeparator modifiers inside it fill those options before rowCell
 * reads them. Swipe offsets live in one ListState per list, shared by every row's closures; each
 * change invalidates the list node so its rows are built again with the new offsets.
 */
#include <algorithm>
#include <unordered_map>

#include "dispatch/weak_guard.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/lazy_stack.h"
#include "swiftui/view.h"
#include "uikit/system_colors.h"

namespace tz::ui {

using detail::Builder;
using detail::combine;

namespace detail {

// Read from the environment; lists with no listStyle above them are inset-grouped.
struct ListStyleKey {
  using Value = ListStyle;
  static Value defaultValue() { return ListStyle::insetGrouped; }
};

// Filled during the row content's build by the row option modifiers. Unset insets fall back to 11
// points top and bottom and 16 at the sides.
struct ListRowOptions {
  std::optional<EdgeInsets> insets;
  Visibility separator = Visibility::automatic;
  std::optional<View> background;
};

// Rows swiped open, by identity: how far their content moved left.
struct ListState {
  // Values are zero or negative; a closed row is erased rather than stored as 0.
  std::unordered_map<std::uint64_t, double> swipe;
};

}  // namespace detail

namespace {

// An open row rests at -80; a drag released past -40 snaps open, anything less closes.
constexpr double kRevealWidth = 80;
// On a 390-point screen a release past -234 deletes the row.
constexpr double kFullSwipe = 0.6;  // of the list's width
constexpr double kCornerRadius = 10;

// A rectangle with the top corners, the bottom corners or both rounded.
Shape cardShape(bool roundTop, bool roundBottom) {
  return CustomShape("RoundedRectangle", [roundTop, roundBottom](const Rect& r) {
    // The radius is capped at half the height, so a 12-point row gets 6-point corners and the
    // curves never cross.
    const double rt = roundTop ? std::min(kCornerRadius, r.height() / 2) : 0;
    const double rb = roundBottom ? std::min(kCornerRadius, r.height() / 2) : 0;
    Path path;
    path.moveTo({r.minX() + rt, r.minY()});
    path.addLineTo({r.maxX() - rt, r.minY()});
    path.addQuadCurveTo({r.maxX(), r.minY() + rt}, {r.maxX(), r.minY()});
    path.addLineTo({r.maxX(), r.maxY() - rb});
    path.addQuadCurveTo({r.maxX() - rb, r.maxY()}, {r.maxX(), r.maxY()});
    path.addLineTo({r.minX() + rb, r.maxY()});
    path.addQuadCurveTo({r.minX(), r.maxY() - rb}, {r.minX(), r.maxY()});
    path.addLineTo({r.minX(), r.minY() + rt});
    path.addQuadCurveTo({r.minX() + rt, r.minY()}, {r.minX(), r.minY()});
    path.closeSubpath();
    return path;
  });
}

// A node built before the views around it.
View prebuilt(NodePtr node) {
  // The id is ignored, so the node keeps the identity it was built with.
  return View("ListRowContent",
              [node](Builder&, std::uint64_t, std::vector<NodePtr>& out) { out.push_back(node); });
}

// Copied into every row's closures. The state pointer makes all rows see one swipe map, and the
// graph is held weakly so it can be gone when a gesture fires.
struct RowContext {
  ListStyle style;
  double minRowHeight = 44;
  std::shared_ptr<detail::ListState> state;
  std::weak_ptr<detail::GraphCore> graph;
  std::uint64_t list = 0;
};

// The deletion of a row whose ForEach has onDelete; empty otherwise.
std::function<void()> rowDeleteAction(std::size_t index, const detail::RowSource& rows,
                                      const RowContext& list) {
  // Rows that are plain children rather than ForEach rows have no row list, and so no delete
  // action.
  const RowList* source = rows.rowList(index);
  if (!source || !source->onDelete) return {};
  auto onDelete = source->onDelete;
  // The index inside its own ForEach, not the stack: after one plain header row, stack row 3 is
  // offset 2.
  const int offset = static_cast<int>(rows.offsetInList(index));
  const std::uint64_t rowIdentity = rows.identity(index);
  auto state = list.state;
  return [onDelete, offset, state, rowIdentity] {
    // The entry goes first, so no swipe offset outlives the deleted row.
    state->swipe.erase(rowIdentity);
    onDelete({offset});
  };
}

// A row's content padded by the row insets, at least the row height, on the
// cell colour, with a separator below unless hidden (by default after the
// last row).
View rowCell(NodePtr content, const detail::ListRowOptions& options, const RowContext& list,
             bool last) {
  const EdgeInsets insets = options.insets.value_or(EdgeInsets{11, 16, 11, 16});
  const Color cellColor = list.style == ListStyle::insetGrouped
                              ? Color::dynamic(Color::fromRGB(0x1C1C1E), Color::white())
                              : Color::dynamic(Color::black(), Color::white());
  // The infinite max width makes every cell span the row; the min height keeps short content at
  // least minRowHeight (44 unless the environment says otherwise).
  View cell = prebuilt(std::move(content))
                  .padding(insets)
                  .frame(FlexibleFrame{.maxWidth = infinity,
                                       .minHeight = list.minRowHeight,
                                       .alignment = Alignment::leading()})
                  .background(options.background.value_or(View(cellColor)));
  // visible forces a separator even under the last row; automatic shows one everywhere else.
  const bool separator = options.separator == Visibility::visible ||
                         (options.separator == Visibility::automatic && !last);
  if (!separator) return cell;
  // A half-point line at the bottom, indented by the leading inset so it starts where the content
  // does.
  return cell.overlay(Rectangle()
                          .fill(separatorColor())
                          .frame(std::nullopt, 0.5)
                          .padding(Edge::leading, insets.left)
                          .accessibilityIdentifier("separator"),
                      Alignment::bottom());
}

// A row slid `swiped` points to the left, a red "Delete" filling only the
// strip it uncovered at its trailing edge.
View swipedCell(View cell, double swiped, const std::function<void()>& remove) {
  cell = cell.offset(swiped, 0);
  // Zero means closed: no red strip is added.
  if (swiped >= 0) return cell;
  // The strip is framed -swiped wide and aligned trailing, so at -80 it is an 80-point button
  // filling exactly the gap the slid row left; the outer clip keeps the slid content inside the
  // row.
  return cell
      .background(View(Color::fromRGB(0xFF3B30))
                      .overlay(Text("Delete")
                                   .foregroundColor(Color::white())
                                   .lineLimit(1)
                                   .fixedSize()
                                   .allowsHitTesting(false))
                      .clipped()
                      .frame(-swiped, std::nullopt)
                      .contentShape(Rectangle())
                      .onTapGesture(remove)
                      .accessibilityIdentifier("delete"),
                  Alignment::trailing())
      .clipped();
}

// While another row is open, a tap on this one only closes it.
View closingOpenRow(View cell, const RowContext& list) {
  auto state = list.state;
  auto graph = list.graph;
  const std::uint64_t listId = list.list;
  // The clear overlay with a rectangle content shape takes taps anywhere on the cell, ahead of the
  // row's own content.
  return cell.overlay(View(Color::clear()).contentShape(Rectangle()).onTapGesture([=] {
    state->swipe.clear();
    // With the graph gone the state is still cleared; only the rebuild is skipped.
    if (auto alive = graph.lock()) alive->invalidateNode(listId);
  }));
}

// The horizontal drag on a row that opens or closes it, resting open past
// half the reveal width, and deletes it past kFullSwipe of the width.
GestureHandler swipeGesture(const RowContext& list, std::uint64_t rowIdentity, double swiped,
                            std::function<void()> remove) {
  auto state = list.state;
  auto graph = list.graph;
  const std::uint64_t listId = list.list;
  // Opening one row clears all others first, so at most one row is open at a time.
  auto setSwipe = [state, graph, listId, rowIdentity](double value) {
    if (value == 0) {
      state->swipe.erase(rowIdentity);
    } else {
      state->swipe.clear();
      state->swipe[rowIdentity] = value;
    }
    if (auto alive = graph.lock()) alive->invalidateNode(listId);
  };
  GestureHandler drag;
  drag.kind = GestureHandler::Kind::drag;
  drag.dragAxis = Axis::horizontal;
  drag.dragChanged = [setSwipe, swiped](const DragValue& value) {
    // The offset at build time plus the drag, clamped at 0: a row open at -80 dragged 30 right
    // shows -50, and a closed row dragged right stays closed.
    setSwipe(std::min(0.0, swiped + value.translation.width));
  };
  drag.dragEnded = [setSwipe, swiped, remove = std::move(remove), graph](const DragValue& value) {
    const double offset = std::min(0.0, swiped + value.translation.width);
    const auto alive = graph.lock();
    // 390 stands in for the width once the graph is gone.
    const double width = alive ? alive->screenSize.width : 390;
    if (offset < -width * kFullSwipe) {
      setSwipe(0);
      remove();
    } else {
      // A release at -45 rests at -80; one at -30 closes.
      setSwipe(offset < -kRevealWidth / 2 ? -kRevealWidth : 0);
    }
  };
  return drag;
}

// One row of a list: its cell, and, when its ForEach has onDelete, swiping
// left reveals a delete button.
View listRow(View row, std::size_t index, const detail::RowSource& rows, const RowContext& list) {
  // index counts across the whole stack, so only the stack's first and last rows get rounded
  // corners and lose the automatic separator.
  const bool first = index == 0;
  const bool last = index + 1 == rows.size();
  // The swipe map is keyed by the row source's identity rather than the builder id.
  const std::uint64_t rowIdentity = rows.identity(index);
  std::function<void()> remove = rowDeleteAction(index, rows, list);
  return View("ListRow", [=](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto options = b.storage(id).shared<detail::ListRowOptions>(
        detail::kListRowOptions, [] { return detail::ListRowOptions{}; });
    NodePtr content;
    {
      Builder::Scope scope(b);
      // The previous pointer is restored after the content's build, so the options only reach
      // modifiers inside this row.
      detail::ListRowOptions* saved = b.listRow;
      b.listRow = options.get();
      // Suffixes 1 and 2 give the content and the wrapping cell distinct identities under the row.
      content = b.buildSingle(row, combine(id, 1));
      b.listRow = saved;
    }
    View cell = rowCell(std::move(content), *options, list, last);
    double swiped = 0;
    if (auto found = list.state->swipe.find(rowIdentity); found != list.state->swipe.end())
      swiped = found->second;
    if (remove) cell = swipedCell(std::move(cell), swiped, remove);
    // The open row itself gets no closing overlay, so its delete strip stays tappable.
    if (swiped == 0 && !list.state->swipe.empty()) cell = closingOpenRow(std::move(cell), list);
    // Only the first row's top and the last row's bottom are rounded; a single-row list gets both.
    if (list.style == ListStyle::insetGrouped && (first || last))
      cell = cell.clipShape(cardShape(first, last));
    NodePtr node = b.buildSingle(cell, combine(id, 2));
    node->typeName = "ListRow";
    // The drag carries the offset this build saw, so every change to the swipe map must rebuild
    // the row.
    if (remove)
      node->mutableInteraction().gestures.push_back(
          swipeGesture(list, rowIdentity, swiped, remove));
    out.push_back(node);
  });
}

// A modifier that sets an option of the list row it stands in (none outside a list).
template <typename Set>
View rowOption(const View& content, const char* name, Set set) {
  return View(name, [content, set](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // Outside a list the pointer is null and the modifier only builds its content.
    if (b.listRow) set(*b.listRow);
    b.build(content, combine(id, 1), out);
  });
}

}  // namespace

View List(std::vector<View> rows) {
  return View("List", [rows = std::move(rows)](Builder& b, std::uint64_t id,
                                               std::vector<NodePtr>& out) {
    RowContext context;
    context.style = b.environment.get<detail::ListStyleKey>();
    context.minRowHeight = b.environment.get<DefaultMinListRowHeightKey>();
    const double spacing = b.environment.get<ListRowSpacingKey>();
    // State and heights are kept in storage under the list's id, so swipes and measured row
    // heights survive rebuilds.
    context.state = b.storage(id).shared<detail::ListState>(detail::kListState,
                                                            [] { return detail::ListState{}; });
    context.graph = weakOf(b.graph);
    context.list = id;
    auto heights = b.storage(id).shared<detail::RowHeights>(detail::kLazyHeights,
                                                            [] { return detail::RowHeights{}; });
    // The stack has its own id, and its rows are identified under that id, not the list's.
    View content("ListRows", [rows, heights, context, spacing](Builder& b, std::uint64_t contentId,
                                                               std::vector<NodePtr>& out) {
      out.push_back(b.make<detail::LazyStackNode>(
          contentId, "ListRows", Alignment::leading(), spacing, heights->rowsOf(rows, contentId),
          heights, detail::BuildPoint::capture(b),
          [context](View row, std::size_t index, const detail::RowSource& source) {
            return listRow(std::move(row), index, source, context);
          }));
    });
    // Inset-grouped lists pad the rows 20 points top and bottom and 16 at the sides, then sit on a
    // background that ignores the safe area.
    View list = ScrollView(context.style == ListStyle::insetGrouped
                               ? content.padding(EdgeInsets{20, 16, 20, 16})
                               : content);
    if (context.style == ListStyle::insetGrouped) {
      list = list.background(
          View(Color::dynamic(Color::black(), Color::fromRGB(0xF2F2F7))).ignoresSafeArea());
    }
    b.build(list, combine(id, 1), out);
  });
}

View View::onDelete(std::function<void(const std::vector<int>&)> action) const {
  // Views that are not ForEach rows come back unchanged and the action is dropped.
  if (!rows()) return *this;
  // The row list is copied, so the ForEach the call was made on keeps its own list without the
  // action.
  auto copy = std::make_shared<RowList>(*rows());
  copy->onDelete = std::move(action);
  return View::fromRows(std::move(copy));
}

// Set through the environment, so lists nested below take the same style.
View View::listStyle(ListStyle style) const { return environment<detail::ListStyleKey>(style); }

View View::listRowInsets(std::optional<EdgeInsets> insets) const {
  return rowOption(*this, "listRowInsets",
                   [insets](detail::ListRowOptions& row) { row.insets = insets; });
}

View View::listRowBackground(std::optional<View> background) const {
  return rowOption(*this, "listRowBackground",
                   [background](detail::ListRowOptions& row) { row.background = background; });
}

View View::listRowSeparator(Visibility visibility) const {
  return rowOption(*this, "listRowSeparator",
                   [visibility](detail::ListRowOptions& row) { row.separator = visibility; });
}

}  // namespace tz::ui
