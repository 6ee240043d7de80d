#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "swiftui/detail/graph_core.h"
#include "swiftui/node.h"
#include "swiftui/view.h"

namespace tz::ui::detail {

// The rows of a lazy container: each element of a ForEach among its
// children is a row, each other child one row. Views are made on demand.
// Made again for new children, it takes the identities of a ForEach's
// leading keys that are unchanged from the rows before (`previous`).
class RowSource {
 public:
  RowSource(const std::vector<View>& children, std::uint64_t parentIdentity,
            const RowSource* previous = nullptr);

  std::size_t size() const { return identities_.size(); }
  std::uint64_t identity(std::size_t row) const { return identities_[row]; }
  // The ForEach key of a row, or nothing.
  std::optional<std::string_view> key(std::size_t row) const;
  View view(std::size_t row) const;
  // The row with this ForEach key, or the child row with this explicit id.
  std::optional<std::size_t> find(const std::string& key) const;
  // The ForEach a row comes from and its offset there (for onDelete).
  const RowList* rowList(std::size_t row) const;
  const std::shared_ptr<const RowList>& sharedRowList(std::size_t row) const;
  std::size_t offsetInList(std::size_t row) const;

 private:
  struct Segment {
    std::size_t start = 0;
    std::uint64_t identity = 0;
    std::shared_ptr<const RowList> rows;  // a ForEach
    View view;                            // otherwise
  };
  const Segment& segmentOf(std::size_t row) const;
  // Appends the identities of a ForEach's rows; those of the keys it shares
  // from the start with the same ForEach in `previous` are copied from there.
  void addListRows(const Segment& segment, const RowSource* previous, std::size_t index);
  std::vector<Segment> segments_;
  std::vector<std::uint64_t> identities_;
};

// Heights of a lazy container's rows by identity, kept between updates,
// with the rows themselves while the children stay the same views.
// Rows never measured count with the average of the first rows measured, so
// that measuring more rows moves only what lies after them.
struct RowHeights {
  double width = -1;
  std::unordered_map<std::uint64_t, double> measured;
  double total = 0;  // of the measured
  double widest = 0;
  std::optional<double> frozenEstimate;
  static constexpr double kDefaultEstimate = 44;
  // The line of a text that the visible top crosses: the text's identity,
  // the line's first byte and how far below the line's top the visible top
  // lies. A row wraps anew at another width, so the line being read, not a
  // share of the row's height, is what is put back.
  struct TextAnchor {
    std::uint64_t identity = 0;
    std::size_t offset = 0;
    double intoLine = 0;
  };
  // The row at the top of the scroll view's visible area at the last
  // placement, and the share of its height above that top (and the line of
  // text there, if any); after a change of width, the one to put back there
  // while the layout settles.
  struct TopRow {
    std::uint64_t identity = 0;
    double shareAbove = 0;
    std::optional<TextAnchor> text;
  };
  std::optional<TopRow> topRow;
  std::optional<TopRow> keptTop;
  int keptTopPasses = 0;
  // The scroll view's count of scrolls when the width changed: once the
  // reader scrolls, the place is no longer kept for them.
  std::uint64_t keptTopScrolls = 0;
  // The count and the width when the row at the top was noted: until the
  // list scrolls, its place stays the one read, whatever widths come and go.
  std::uint64_t topRowScrolls = 0;
  double topRowWidth = -1;

  // The rows of `children`: the last ones when the children are the same;
  // otherwise rows made from them, taking what is unchanged from the last.
  std::shared_ptr<const RowSource> rowsOf(const std::vector<View>& children,
                                          std::uint64_t parentIdentity);
  double estimate() const {
    if (frozenEstimate) return *frozenEstimate;
    return measured.empty() ? kDefaultEstimate : total / static_cast<double>(measured.size());
  }
  void freezeEstimate() {
    if (!frozenEstimate && !measured.empty()) frozenEstimate = estimate();
  }
  // The height of a row of the current rows, measured or estimated.
  double height(std::size_t row) const {
    const double h = byRow[row];
    return h >= 0 ? h : estimate();
  }
  void record(std::size_t row, std::uint64_t identity, Size size);
  // The view of a row of `rows`: the one made in the last update (`update`
  // counts them) when the row comes from the same ForEach at the same offset,
  // else made now.
  View rowView(const RowSource& rows, std::size_t row, std::uint64_t update);
  void clear();
  // Measures for another width. What was measured at the widths used last is
  // kept, so a width that comes back (a screen sliding in and out during a
  // navigation transition) finds its rows' heights again and the content
  // keeps its length.
  void useWidth(double newWidth);

 private:
  struct WidthMeasures {
    double width = -1;
    std::unordered_map<std::uint64_t, double> measured;
    double total = 0;
    double widest = 0;
    std::optional<double> frozenEstimate;
  };
  static constexpr std::size_t kKeptWidths = 3;

  // byRow for new rows: the heights of rows whose identity is unchanged
  // copied, the others looked up.
  void mapHeights(const RowSource* previous);

  std::vector<WidthMeasures> otherWidths_;
  std::vector<View> children_;
  std::uint64_t parent_ = 0;
  std::shared_ptr<const RowSource> rows_;
  std::vector<double> byRow;  // -1: not measured

  struct MadeView {
    std::shared_ptr<const RowList> list;
    std::size_t offset = 0;
    View view;
  };
  // By row identity: the views made in this update and in the last one.
  std::unordered_map<std::uint64_t, MadeView> views_;
  std::unordered_map<std::uint64_t, MadeView> lastViews_;
  std::uint64_t viewsUpdate_ = 0;
};

// A vertical stack that builds and lays out only the rows in and near the
// visible area of the scroll view around it (the screen without one).
class LazyStackNode : public Node {
 public:
  // `decorate` wraps each row's view (a List's insets, separators, swipes).
  using Decorate = std::function<View(View row, std::size_t index, const RowSource& rows)>;

  LazyStackNode(std::string name, Alignment alignment, double spacing,
                std::shared_ptr<const RowSource> rows, std::shared_ptr<RowHeights> heights,
                BuildPoint point, Decorate decorate = {})
      : Node(std::move(name)),
        alignment_(alignment),
        spacing_(spacing),
        rows_(std::move(rows)),
        heights_(std::move(heights)),
        point_(std::move(point)),
        decorate_(std::move(decorate)) {}

  const RowSource& rows() const { return *rows_; }
  const LazyStackNode* lazyStack() const override { return this; }
  // Where the row with this key lies, measured or estimated.
  std::optional<Rect> estimatedFrame(const std::string& key) const;
  // Whether the last placement put the row that was at the top of the
  // visible area before a change of width back there.
  bool keptItsPlace() const { return keptItsPlace_; }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
  // The rows built depend on where the stack is in the visible area.
  bool placesByPosition() const override { return true; }

 private:
  double totalHeight() const;
  Rect visibleWindow() const;
  NodePtr buildRow(Builder& builder, std::size_t row);

  // The steps of placing the rows.
  struct PlacedRows {
    double end = 0;                         // below the last row
    double shiftAbove = 0;                  // how much rows above the visible area grew
    std::optional<RowHeights::TopRow> top;  // the row now at the visible top
    std::optional<Rect> keptTopSlot;        // where the row to put back lies
    const Node* keptTopNode = nullptr;      // that row, when built
  };
  std::optional<RowHeights::TopRow> beginPlacement(double width, const ScrollNode* scroll);
  PlacedRows placeRows(Builder& builder, const Rect& given, double visibleTop,
                       const std::optional<RowHeights::TopRow>& keptTop);
  void keepTopRow(ScrollNode* scroll, const PlacedRows& placed,
                  const std::optional<RowHeights::TopRow>& keptTop, double visibleTop);
  // How far the scroll view moves to put the kept row (or its line of text)
  // back at the visible top; whether that text still waits for its layout.
  struct PutBack {
    double shift = 0;
    bool waiting = false;
  };
  static PutBack putBack(const PlacedRows& placed, const RowHeights::TopRow& keptTop,
                         double visibleTop);
  void noteTopRow(const ScrollNode& scroll, const std::optional<RowHeights::TopRow>& top);
  void noteLength(const Rect& given, double end, ScrollNode* scroll);

  Alignment alignment_;
  double spacing_;
  std::shared_ptr<const RowSource> rows_;
  std::shared_ptr<RowHeights> heights_;
  BuildPoint point_;
  Decorate decorate_;
  // Rows built in this update, reused when the node is placed again.
  std::unordered_map<std::uint64_t, NodePtr> built_;
  std::uint64_t builtGeneration_ = 0;
  bool keptItsPlace_ = false;
};

}  // namespace tz::ui::detail
