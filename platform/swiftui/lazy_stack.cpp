#include "swiftui/detail/lazy_stack.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/scrolling.h"
#include "swiftui/detail/text_nodes.h"

namespace tz::ui {

namespace detail {

namespace {

constexpr std::size_t kFewNewKeys = 16;
// Layouts at a new width that put the top row back before giving up (when
// the content is too short to scroll there).
constexpr int kKeptTopPasses = 6;

// The line of text that `y` (root coordinates) crosses inside `node`, if any:
// the first text down the nodes that span it, short of a lazy stack inside
// (which keeps its own place).
std::optional<RowHeights::TextAnchor> textAnchorAt(const Node& node, double y) {
  if (y < node.frame.minY() || y >= node.frame.maxY() || node.lazyStack()) return std::nullopt;
  const auto* text = node.contentAs<TextContent>();
  if (text && text->textLayout) {
    const std::vector<TextLine>& lines = text->textLayout->lines();
    const double inLayout = y - text->textOrigin.y;
    auto line = std::upper_bound(lines.begin(), lines.end(), inLayout,
                                 [](double v, const TextLine& l) { return v < l.frame.maxY(); });
    if (line == lines.end()) line = std::prev(lines.end());
    return RowHeights::TextAnchor{node.identity, line->start, inLayout - line->frame.minY()};
  }
  for (const NodePtr& child : node.children) {
    if (auto found = textAnchorAt(*child, y)) return found;
  }
  return std::nullopt;
}

const Node* findIdentity(const Node& node, std::uint64_t identity) {
  if (node.identity == identity) return &node;
  for (const NodePtr& child : node.children) {
    if (const Node* found = findIdentity(*child, identity)) return found;
  }
  return nullptr;
}

// The scroll view a lazy stack's rows scroll in: the nearest one around it
// that scrolls vertically (a table scrolling sideways inside a list shows
// the rows the list shows).
ScrollNode* verticalScrollAround(const Node& node) {
  for (Node* around = node.parent; around; around = around->parent) {
    if (ScrollNode* scroll = around->scrollView(); scroll && scroll->axis == Axis::vertical)
      return scroll;
  }
  return nullptr;
}

// Where the anchored point of a text now lies (root y); none while the text
// shows only a beginning that does not reach it.
std::optional<double> anchoredY(const Node& node, const RowHeights::TextAnchor& anchor) {
  const auto* text = node.contentAs<TextContent>();
  if (!text || !text->textLayout || anchor.offset > text->textLayout->text().length())
    return std::nullopt;
  const TextLayout& layout = *text->textLayout;
  const TextLine& line = layout.lines()[layout.lineIndexAt(anchor.offset)];
  return text->textOrigin.y + line.frame.minY() + std::min(anchor.intoLine, line.frame.height());
}

// Whether a lazy stack in this subtree (not inside a vertical scroll view
// of its own) put its top row back in place for a new width in its last
// placement.
bool keepsPlaceInside(const Node& node) {
  if (const LazyStackNode* lazy = node.lazyStack(); lazy && lazy->keptItsPlace()) return true;
  if (const ScrollNode* scroll = node.scrollView(); scroll && scroll->axis == Axis::vertical)
    return false;
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const NodePtr& child) { return keepsPlaceInside(*child); });
}

}  // namespace

RowSource::RowSource(const std::vector<View>& children, std::uint64_t parentIdentity,
                     const RowSource* previous) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const View& child = children[i];
    Segment segment;
    segment.start = identities_.size();
    segment.identity = combine(combine(parentIdentity, i), hashText(child.typeName()));
    if (child.rows()) {
      segment.rows = child.rows();
      addListRows(segment, previous, i);
    } else {
      segment.view = child;
      identities_.push_back(segment.identity);
    }
    segments_.push_back(std::move(segment));
  }
}

void RowSource::addListRows(const Segment& segment, const RowSource* previous, std::size_t index) {
  const RowList& keys = *segment.rows;
  // The same ForEach at the same place before: its leading equal keys keep
  // their identities.
  std::size_t kept = 0;
  if (previous && index < previous->segments_.size()) {
    const Segment& before = previous->segments_[index];
    if (before.rows && before.identity == segment.identity) {
      const RowList& old = *before.rows;
      const std::size_t most = std::min(old.size(), keys.size());
      if (before.rows == segment.rows) kept = most;
      while (kept < most && keys.key(kept) == old.key(kept)) ++kept;
      const auto from = previous->identities_.begin() + static_cast<std::ptrdiff_t>(before.start);
      identities_.insert(identities_.end(), from, from + static_cast<std::ptrdiff_t>(kept));
    }
  }
  if (kept == keys.size()) return;
  const auto identityOf = [&](std::size_t k, std::uint64_t repeat) {
    const std::uint64_t first = combine(segment.identity, hashText(keys.key(k)));
    return repeat == 0 ? first : combine(first, repeat);
  };
  // A key given twice gets the count of earlier ones, as in a stack. A few
  // new keys after many kept ones are counted without hashing them all.
  if (keys.size() - kept <= kFewNewKeys) {
    for (std::size_t k = kept; k < keys.size(); ++k) {
      const std::string_view key = keys.key(k);
      std::uint64_t repeat = 0;
      for (std::size_t j = 0; j < k; ++j) repeat += keys.key(j) == key;
      identities_.push_back(identityOf(k, repeat));
    }
    return;
  }
  std::unordered_map<std::string_view, std::uint64_t> seen;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::uint64_t repeat = seen[keys.key(k)]++;
    if (k >= kept) identities_.push_back(identityOf(k, repeat));
  }
}

const RowSource::Segment& RowSource::segmentOf(std::size_t row) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), row,
                             [](std::size_t value, const Segment& s) { return value < s.start; });
  return *(it - 1);
}

std::optional<std::string_view> RowSource::key(std::size_t row) const {
  const Segment& segment = segmentOf(row);
  if (!segment.rows) return std::nullopt;
  return segment.rows->key(row - segment.start);
}

View RowSource::view(std::size_t row) const {
  const Segment& segment = segmentOf(row);
  return segment.rows ? segment.rows->make(row - segment.start) : segment.view;
}

std::optional<std::size_t> RowSource::find(const std::string& key) const {
  for (const Segment& segment : segments_) {
    if (!segment.rows) {
      if (segment.view.explicitId() == key) return segment.start;
      continue;
    }
    const RowList& keys = *segment.rows;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys.key(k) == key) return segment.start + k;
    }
  }
  return std::nullopt;
}

const RowList* RowSource::rowList(std::size_t row) const { return segmentOf(row).rows.get(); }

const std::shared_ptr<const RowList>& RowSource::sharedRowList(std::size_t row) const {
  return segmentOf(row).rows;
}

std::size_t RowSource::offsetInList(std::size_t row) const { return row - segmentOf(row).start; }

std::shared_ptr<const RowSource> RowHeights::rowsOf(const std::vector<View>& children,
                                                    std::uint64_t parentIdentity) {
  const bool same = rows_ && parentIdentity == parent_ && children.size() == children_.size() &&
                    std::equal(children.begin(), children.end(), children_.begin(),
                               [](const View& a, const View& b) { return a.sameAs(b); });
  if (same) return rows_;
  const std::shared_ptr<const RowSource> previous = parentIdentity == parent_ ? rows_ : nullptr;
  children_ = children;
  parent_ = parentIdentity;
  rows_ = std::make_shared<const RowSource>(children, parentIdentity, previous.get());
  mapHeights(previous.get());
  return rows_;
}

void RowHeights::mapHeights(const RowSource* previous) {
  std::vector<double> next(rows_->size(), -1);
  const std::size_t common = previous ? std::min(previous->size(), rows_->size()) : 0;
  for (std::size_t i = 0; i < rows_->size(); ++i) {
    if (i < common && i < byRow.size() && previous->identity(i) == rows_->identity(i)) {
      next[i] = byRow[i];
    } else if (auto found = measured.find(rows_->identity(i)); found != measured.end()) {
      next[i] = found->second;
    }
  }
  byRow = std::move(next);
}

void RowHeights::record(std::size_t row, std::uint64_t identity, Size size) {
  auto [it, inserted] = measured.emplace(identity, size.height);
  if (!inserted) {
    total -= it->second;
    it->second = size.height;
  }
  total += size.height;
  widest = std::max(widest, size.width);
  if (row < byRow.size()) byRow[row] = size.height;
}

View RowHeights::rowView(const RowSource& rows, std::size_t row, std::uint64_t update) {
  const std::shared_ptr<const RowList>& list = rows.sharedRowList(row);
  if (!list) return rows.view(row);
  if (update != viewsUpdate_) {
    lastViews_.swap(views_);
    views_.clear();
    viewsUpdate_ = update;
  }
  const std::uint64_t identity = rows.identity(row);
  const std::size_t offset = rows.offsetInList(row);
  const auto matches = [&](const MadeView& made) {
    return made.list == list && made.offset == offset;
  };
  if (auto found = views_.find(identity); found != views_.end() && matches(found->second))
    return found->second.view;
  if (auto found = lastViews_.find(identity); found != lastViews_.end() && matches(found->second))
    return views_.insert_or_assign(identity, std::move(found->second)).first->second.view;
  View view = rows.view(row);
  views_.insert_or_assign(identity, MadeView{list, offset, view});
  return view;
}

void RowHeights::useWidth(double newWidth) {
  if (newWidth == width) return;
  if (width >= 0 && !measured.empty()) {
    otherWidths_.insert(otherWidths_.begin(),
                        WidthMeasures{width, std::move(measured), total, widest, frozenEstimate});
    if (otherWidths_.size() > kKeptWidths) otherWidths_.pop_back();
  }
  clear();
  width = newWidth;
  auto kept = std::find_if(otherWidths_.begin(), otherWidths_.end(),
                           [&](const WidthMeasures& m) { return m.width == newWidth; });
  if (kept == otherWidths_.end()) return;
  measured = std::move(kept->measured);
  total = kept->total;
  widest = kept->widest;
  frozenEstimate = kept->frozenEstimate;
  otherWidths_.erase(kept);
  if (!rows_) return;
  for (std::size_t i = 0; i < rows_->size(); ++i) {
    if (auto found = measured.find(rows_->identity(i)); found != measured.end())
      byRow[i] = found->second;
  }
}

void RowHeights::clear() {
  measured.clear();
  total = 0;
  widest = 0;
  frozenEstimate.reset();
  std::fill(byRow.begin(), byRow.end(), -1);
}

double LazyStackNode::totalHeight() const {
  const std::size_t count = rows_->size();
  if (count == 0) return 0;
  double total = spacing_ * static_cast<double>(count - 1);
  for (std::size_t i = 0; i < count; ++i) total += heights_->height(i);
  return total;
}

Size LazyStackNode::computeSize(const ProposedSize& proposal) {
  double width = heights_->widest;
  if (proposal.width && std::isfinite(*proposal.width)) width = *proposal.width;
  return {width, totalHeight()};
}

// The visible area of the scroll view around, grown by half its length on
// each side so that rows are ready before they show.
Rect LazyStackNode::visibleWindow() const {
  Rect visible(Point{}, graph ? graph->screenSize : Size{});
  if (const ScrollNode* scroll = verticalScrollAround(*this)) visible = scroll->visibleRect();
  const double margin = std::max(100.0, visible.height() / 2);
  return Rect(visible.minX(), visible.minY() - margin, visible.width(),
              visible.height() + 2 * margin);
}

NodePtr LazyStackNode::buildRow(Builder& builder, std::size_t row) {
  const std::uint64_t identity = rows_->identity(row);
  if (auto found = built_.find(identity); found != built_.end()) return found->second;
  View view = heights_->rowView(*rows_, row, graph->updateCount);
  if (decorate_) view = decorate_(std::move(view), row, *rows_);
  NodePtr node = buildLazyRow(builder, view, identity);
  if (const auto key = rows_->key(row)) node->explicitId = *key;
  built_.emplace(identity, node);
  return node;
}

// At a new width the rows wrap anew: the row that was at the top of the
// visible area is put back there, as far into it as before, until the layout
// settles (rows measured in the meantime move the rows after them). The row
// to put back, if any.
std::optional<RowHeights::TopRow> LazyStackNode::beginPlacement(double width,
                                                                const ScrollNode* scroll) {
  if (builtGeneration_ != graph->generation) {
    built_.clear();
    builtGeneration_ = graph->generation;
  }
  if (heights_->width >= 0 && width != heights_->width && heights_->topRow) {
    heights_->keptTop = heights_->topRow;
    heights_->keptTopPasses = 0;
    heights_->keptTopScrolls = scroll ? scroll->state->scrolls : 0;
  }
  keptItsPlace_ = false;
  heights_->useWidth(width);
  return heights_->keptTop;
}

// Builds, measures and places the rows in the window, counting the others
// with their known or estimated heights. Rows above the visible area that
// change height move the content by as much, so that what is on screen
// stays put.
LazyStackNode::PlacedRows LazyStackNode::placeRows(
    Builder& builder, const Rect& given, double visibleTop,
    const std::optional<RowHeights::TopRow>& keptTop) {
  PlacedRows placed;
  const Rect window = visibleWindow();
  const ProposedSize proposal{given.width(), std::nullopt};
  double y = given.minY();
  const std::size_t count = rows_->size();
  for (std::size_t i = 0; i < count; ++i) {
    double height = heights_->height(i);
    const std::uint64_t identity = rows_->identity(i);
    const Node* built = nullptr;
    if (y + height >= window.minY() && y <= window.maxY()) {
      NodePtr node = buildRow(builder, i);
      const Size size = node->sizeThatFits(proposal);
      if (y + size.height <= visibleTop) placed.shiftAbove += size.height - height;
      heights_->record(i, identity, size);
      adopt(*this, node);
      const Rect slot(given.minX(), y, given.width(), size.height);
      node->place(Rect(alignedOrigin(slot, size, alignment_), size), EdgeInsets{});
      height = size.height;
      built = node.get();
    }
    if (!placed.top && y + height > visibleTop && height > 0) {
      placed.top = RowHeights::TopRow{identity, (visibleTop - y) / height, std::nullopt};
      if (built) placed.top->text = textAnchorAt(*built, visibleTop);
    }
    if (keptTop && identity == keptTop->identity) {
      placed.keptTopSlot = Rect(given.minX(), y, given.width(), height);
      placed.keptTopNode = built;
    }
    y += height + (i + 1 < count ? spacing_ : 0);
  }
  placed.end = y;
  heights_->freezeEstimate();
  return placed;
}

LazyStackNode::PutBack LazyStackNode::putBack(const PlacedRows& placed,
                                              const RowHeights::TopRow& keptTop,
                                              double visibleTop) {
  const Rect& slot = *placed.keptTopSlot;
  double target = slot.minY() + keptTop.shareAbove * slot.height();
  bool waiting = false;
  const Node* text = keptTop.text && placed.keptTopNode
                         ? findIdentity(*placed.keptTopNode, keptTop.text->identity)
                         : nullptr;
  if (text) {
    // A long text laid out again on the worker shows another layout meanwhile.
    waiting = awaitsItsLayout(*text);
    const std::optional<double> line = anchoredY(*text, *keptTop.text);
    if (line) {
      target = *line;
    } else if (waiting) {
      target = visibleTop;
    }
  }
  return {target - visibleTop, waiting};
}

// Puts the row kept at the top back in its place (for a few passes, or
// until the text read there has its layout), or notes the row now at the
// top; the scroll view moves by what that takes. Once the reader scrolls,
// the place is theirs.
void LazyStackNode::keepTopRow(ScrollNode* scroll, const PlacedRows& placed,
                               const std::optional<RowHeights::TopRow>& keptTop,
                               double visibleTop) {
  double shiftAbove = placed.shiftAbove;
  if (scroll && placed.keptTopSlot && scroll->state->scrolls == heights_->keptTopScrolls) {
    // A lazy stack inside that row puts its own rows back; the rows above
    // are already where this one places them.
    const bool inner = placed.keptTopNode && keepsPlaceInside(*placed.keptTopNode);
    const PutBack back = inner ? PutBack{} : putBack(placed, *keptTop, visibleTop);
    shiftAbove = back.shift;
    keptItsPlace_ = true;
    if (!back.waiting &&
        (std::abs(shiftAbove) < 0.5 || ++heights_->keptTopPasses >= kKeptTopPasses)) {
      heights_->keptTop.reset();
    }
  } else {
    heights_->keptTop.reset();
  }
  if (scroll && !heights_->keptTop) noteTopRow(*scroll, placed.top);
  if (scroll && std::abs(shiftAbove) > 0.01) scroll->pendingShift += shiftAbove;
}

// The row now at the top. At another width, while the list is not scrolled,
// the same row keeps the place noted at the width it was read at (the line
// of text, or the share above the top): a line start at one width lies
// inside a line at another, and widths going back and forth would creep.
void LazyStackNode::noteTopRow(const ScrollNode& scroll,
                               const std::optional<RowHeights::TopRow>& top) {
  const std::optional<RowHeights::TopRow>& before = heights_->topRow;
  const std::uint64_t scrolls = scroll.state->scrolls;
  if (top && before && before->identity == top->identity && heights_->topRowScrolls == scrolls &&
      heights_->topRowWidth != heights_->width)
    return;
  heights_->topRow = top;
  heights_->topRowScrolls = scrolls;
  heights_->topRowWidth = heights_->width;
}

// Rows measured for the first time change the length: the scroll view
// around measures again, and the containers up to it place their children
// again, so that a lazy stack around this one records its row's new height.
void LazyStackNode::noteLength(const Rect& given, double end, ScrollNode* scroll) {
  if (std::abs((end - given.minY()) - given.height()) <= 0.5) return;
  invalidateSize();
  for (Node* node = parent; node; node = node->parent) {
    if (node == scroll) {
      scroll->contentChanged = true;
      break;
    }
    node->invalidateSize();
    node->setNeedsPlacement();
  }
}

void LazyStackNode::placeChildren(const Rect& given, const EdgeInsets&) {
  Builder* builder = graph ? graph->activeBuilder : nullptr;
  if (!builder) return;
  // Placed again in the same update, the rows built before stay recorded.
  const bool again = builtGeneration_ == graph->generation;
  ScrollNode* scroll = verticalScrollAround(*this);
  const std::optional<RowHeights::TopRow> keptTop = beginPlacement(given.width(), scroll);
  const double visibleTop = scroll ? scroll->visibleRect().minY() : 0;
  children.clear();
  Builder::Scope scope(*builder);
  point_.enter(*builder, again);
  builder->stackAxis = Axis::vertical;
  const PlacedRows placed = placeRows(*builder, given, visibleTop, keptTop);
  keepTopRow(scroll, placed, keptTop, visibleTop);
  noteLength(given, placed.end, scroll);
}

std::optional<Rect> LazyStackNode::estimatedFrame(const std::string& key) const {
  const auto row = rows_->find(key);
  if (!row) return std::nullopt;
  double y = frame.minY();
  for (std::size_t i = 0; i < *row; ++i) y += heights_->height(i) + spacing_;
  return Rect(frame.minX(), y, frame.width(), heights_->height(*row));
}

}  // namespace detail

void RowList::holdKeys(std::vector<std::string> keys) {
  auto held = std::make_shared<const std::vector<std::string>>(std::move(keys));
  count = held->size();
  keyAt = [held](std::size_t row) { return std::string_view((*held)[row]); };
}

View View::fromRows(std::shared_ptr<const RowList> rows) {
  View view("ForEach", [rows](detail::Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // A key given twice would share state between two rows: later ones get
    // the count of earlier ones added to their identity.
    std::unordered_map<std::string_view, int> seen;
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const std::string_view key = rows->key(i);
      const std::size_t first = out.size();
      const int repeat = seen[key]++;
      const std::uint64_t identity = detail::combine(id, detail::hashText(key));
      b.build(
          rows->make(i),
          repeat == 0 ? identity : detail::combine(identity, static_cast<std::uint64_t>(repeat)),
          out);
      for (std::size_t n = first; n < out.size(); ++n) out[n]->explicitId = std::string(key);
    }
  });
  auto desc = std::make_shared<Desc>(*view.desc_);
  desc->rows = std::move(rows);
  view.desc_ = std::move(desc);
  return view;
}

View KeyedGroup(std::vector<std::pair<std::string, View>> children) {
  auto rows = std::make_shared<RowList>();
  auto views = std::make_shared<std::vector<View>>();
  std::vector<std::string> keys;
  for (auto& [key, view] : children) {
    keys.push_back(key);
    views->push_back(std::move(view));
  }
  rows->holdKeys(std::move(keys));
  rows->make = [views](std::size_t index) { return (*views)[index]; };
  return View::fromRows(std::move(rows));
}

View ForEach(int count, const std::function<View(int)>& content) {
  auto rows = std::make_shared<RowList>();
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back(std::to_string(i));
  rows->holdKeys(std::move(keys));
  rows->make = [content](std::size_t index) { return content(static_cast<int>(index)); };
  return View::fromRows(std::move(rows));
}

View LazyVStack(HorizontalAlignment alignment, std::optional<double> spacing,
                std::vector<View> children) {
  return View("LazyVStack", [=, children = std::move(children)](
                                detail::Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto heights = b.storage(id).shared<detail::RowHeights>(detail::kLazyHeights,
                                                            [] { return detail::RowHeights{}; });
    out.push_back(b.make<detail::LazyStackNode>(
        id, "LazyVStack", Alignment{alignment, VerticalAlignment::center}, spacing.value_or(8),
        heights->rowsOf(children, id), heights, detail::BuildPoint::capture(b)));
  });
}

View LazyVStack(std::vector<View> children) {
  return LazyVStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}

}  // namespace tz::ui
