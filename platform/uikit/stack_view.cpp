/*
 * Lays the arranged subviews out by rebuilding every stack constraint from scratch after each
 * change. rebuild drops the old constraints and spacer guides, makes the arranged views subviews,
 * and then constrains the visible ones. Along the axis they are chained edge to edge with the
 * spacing, or for the spacing distributions through equal spacer guides. Across the axis they
 * follow the alignment. All of this is pinned either to the stack or to its margins guide.
 * rebuilding_ marks subview changes the stack makes itself, so that willRemoveSubview drops a view
 * from the arranged list only when the removal comes from elsewhere.
 */
#include "uikit/stack_view.h"

#include <algorithm>

#include "dispatch/weak_guard.h"
namespace tz {

namespace {

// Anchors of an item along the stack's main axis and across it.
struct AxisAnchors {
  // True for a row, false for a column.
  bool horizontal;

  std::shared_ptr<NSLayoutConstraint> relate(LayoutItem& a, LayoutItem& b, bool main, int edgeA,
                                             int edgeB, NSLayoutRelation relation,
                                             double constant) const {
    // Picks x anchors when the requested axis is horizontal: a row's main axis or a column's cross
    // axis. A column with main set to true uses top and bottom.
    bool x = horizontal == main;
    // Edge 0 is leading or top, 1 is trailing or bottom, and anything else is the center; only the
    // anchor's attribute is used.
    auto pick = [&](LayoutItem& item, int edge) -> NSLayoutAnchorBase {
      if (x) {
        return edge == 0   ? NSLayoutAnchorBase(item.leadingAnchor())
               : edge == 1 ? NSLayoutAnchorBase(item.trailingAnchor())
                           : NSLayoutAnchorBase(item.centerXAnchor());
      }
      return edge == 0   ? NSLayoutAnchorBase(item.topAnchor())
             : edge == 1 ? NSLayoutAnchorBase(item.bottomAnchor())
                         : NSLayoutAnchorBase(item.centerYAnchor());
    };
    auto first = pick(a, edgeA);
    auto second = pick(b, edgeB);
    // Reads as a.edgeA relation b.edgeB + constant, so relate(next, previous, kStart, kEnd, 8)
    // means next.leading equals previous.trailing + 8.
    return std::make_shared<NSLayoutConstraint>(weakOf(a), first.attribute(), relation, weakOf(b),
                                                second.attribute(), 1, constant);
  }

  // Makes a's width or height stand in the relation to b's on the same attribute, with no
  // constant.
  std::shared_ptr<NSLayoutConstraint> size(LayoutItem& a, LayoutItem& b, bool main,
                                           NSLayoutRelation relation) const {
    bool x = horizontal == main;
    auto attribute = x ? NSLayoutAttribute::width : NSLayoutAttribute::height;
    return std::make_shared<NSLayoutConstraint>(weakOf(a), attribute, relation, weakOf(b),
                                                attribute, 1, 0);
  }
};

constexpr int kStart = 0;
constexpr int kEnd = 1;
constexpr int kCenter = 2;

}  // namespace

UIStackView::UIStackView(std::vector<std::shared_ptr<UIView>> arrangedSubviews)
    : arranged_(std::move(arrangedSubviews)) {
  // Subviews are added when the stack is owned (see addArrangedSubview).
}

void UIStackView::addArrangedSubview(const std::shared_ptr<UIView>& view) {
  insertArrangedSubview(view, arranged_.size());
}

void UIStackView::insertArrangedSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
  // Null views and the stack itself are ignored.
  if (!view || view.get() == this) return;
  // Adopt views given at construction first.
  for (const auto& pending : arranged_) {
    if (pending->superview().get() != this) addSubview(pending);
  }
  // Re-inserting a listed view moves it: it is erased first, then the index is clamped to the
  // shorter list. [A,B,C] with A inserted at 2 gives [B,C,A].
  auto existing = std::find(arranged_.begin(), arranged_.end(), view);
  if (existing != arranged_.end()) arranged_.erase(existing);
  index = std::min(index, arranged_.size());
  arranged_.insert(arranged_.begin() + index, view);
  if (view->superview().get() != this) {
    // While the flag is set, willRemoveSubview returns at once, so this add cannot drop entries
    // from arranged_.
    rebuilding_ = true;
    addSubview(view);
    rebuilding_ = false;
  }
  rebuild();
}

// rebuild then drops every constraint the stack put on the view.
void UIStackView::removeArrangedSubview(const UIView* view) {
  auto it = std::find_if(arranged_.begin(), arranged_.end(),
                         [&](const auto& held) { return held.get() == view; });
  if (it == arranged_.end()) return;
  arranged_.erase(it);
  rebuild();
}

void UIStackView::willRemoveSubview(UIView* subview) {
  // Skips removals the stack makes itself, so only outside removals change the list.
  if (rebuilding_) return;
  auto it = std::find_if(arranged_.begin(), arranged_.end(),
                         [&](const auto& held) { return held.get() == subview; });
  if (it == arranged_.end()) return;
  arranged_.erase(it);
  // Its constraints with the stack go with it; rebuild the rest.
  NSLayoutConstraint::deactivate(constraints_);
  constraints_.clear();
  // rebuild runs with the flag set, so nothing it triggers comes back through this path.
  rebuilding_ = true;
  rebuild();
  rebuilding_ = false;
}

// True while views given to the constructor have not yet been adopted.
bool UIStackView::hasPendingSubviews() const {
  return std::any_of(arranged_.begin(), arranged_.end(),
                     [&](const auto& view) { return view->superview().get() != this; });
}

// Views given at construction are adopted when the stack first joins a tree, or at its first
// layout.
void UIStackView::didMoveToSuperview() {
  if (hasPendingSubviews()) rebuild();
}

void UIStackView::layoutSubviews() {
  if (hasPendingSubviews()) rebuild();
  UIView::layoutSubviews();
}

// Each setter rebuilds at once, so several changes in a row rebuild once each.
void UIStackView::setAxis(UILayoutConstraintAxis axis) {
  axis_ = axis;
  rebuild();
}
void UIStackView::setSpacing(double spacing) {
  spacing_ = spacing;
  rebuild();
}
void UIStackView::setDistribution(Distribution distribution) {
  distribution_ = distribution;
  rebuild();
}
void UIStackView::setAlignment(Alignment alignment) {
  alignment_ = alignment;
  rebuild();
}
void UIStackView::setLayoutMarginsRelativeArrangement(bool relative) {
  marginsRelative_ = relative;
  rebuild();
}

// Only arranged views matter, because hidden ones are left out of the constraints.
void UIStackView::subviewHiddenDidChange(UIView* subview) {
  bool arranged = std::any_of(arranged_.begin(), arranged_.end(),
                              [&](const auto& held) { return held.get() == subview; });
  if (arranged) rebuild();
}

void UIStackView::rebuild() {
  // Old constraints go before new ones are made, so the two sets never conflict.
  NSLayoutConstraint::deactivate(constraints_);
  constraints_.clear();
  for (const auto& spacer : spacers_) removeLayoutGuide(spacer.get());
  spacers_.clear();
  auto visible = adoptArrangedViews();
  // With nothing visible, the stack keeps no constraints.
  if (visible.empty()) {
    setNeedsLayout();
    return;
  }
  // Items are pinned to the margins guide or to the stack's own edges.
  LayoutItem& box = marginsRelative_ ? static_cast<LayoutItem&>(*layoutMarginsGuide())
                                     : static_cast<LayoutItem&>(*this);
  constrainAlongAxis(visible, box);
  constrainAcrossAxis(visible, box);
  NSLayoutConstraint::activate(constraints_);
  setNeedsLayout();
}

std::vector<std::shared_ptr<UIView>> UIStackView::adoptArrangedViews() {
  for (const auto& view : arranged_) {
    if (view->superview().get() != this) {
      // Keeps the caller's flag, because this can run inside willRemoveSubview's rebuild while the
      // flag is already set.
      bool was = rebuilding_;
      rebuilding_ = true;
      addSubview(view);
      rebuilding_ = was;
    }
  }
  std::vector<std::shared_ptr<UIView>> visible;
  for (const auto& view : arranged_) {
    // Every arranged view, hidden or not, opts out of autoresizing constraints.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (!view->isHidden()) visible.push_back(view);
  }
  return visible;
}

void UIStackView::addStackConstraint(std::shared_ptr<NSLayoutConstraint> constraint,
                                     UILayoutPriority priority) {
  constraint->setPriority(priority);
  constraint->identifier = "stack";
  constraints_.push_back(std::move(constraint));
}

void UIStackView::constrainAlongAxis(const std::vector<std::shared_ptr<UIView>>& visible,
                                     LayoutItem& box) {
  AxisAnchors axes{axis_ == UILayoutConstraintAxis::horizontal};
  auto add = [this](std::shared_ptr<NSLayoutConstraint> constraint) {
    addStackConstraint(std::move(constraint));
  };
  using R = NSLayoutRelation;
  // equalCentering takes the same spacer path as equalSpacing.
  bool spaced =
      distribution_ == Distribution::equalSpacing || distribution_ == Distribution::equalCentering;
  // The first visible view's start meets the box's start, and the last one's end meets the box's
  // end further down. In between, fill-type distributions chain neighbours exactly spacing_ apart.
  add(axes.relate(*visible.front(), box, true, kStart, kStart, R::equal, 0));
  for (std::size_t i = 1; i < visible.size(); ++i) {
    auto& previous = *visible[i - 1];
    auto& next = *visible[i];
    if (!spaced) {
      add(axes.relate(next, previous, true, kStart, kEnd, R::equal, spacing_));
      continue;
    }
    // One guide sits between each pair, so three views get two spacers. Each later spacer matches
    // the first one's size, and each is at least spacing_ long.
    auto spacer = std::make_shared<UILayoutGuide>();
    spacer->identifier = "stack-spacing";
    addLayoutGuide(spacer);
    add(axes.relate(*spacer, previous, true, kStart, kEnd, R::equal, 0));
    add(axes.relate(next, *spacer, true, kStart, kEnd, R::equal, 0));
    if (!spacers_.empty()) add(axes.size(*spacer, *spacers_.front(), true, R::equal));
    // A constant-only bound: no second item and multiplier 0.
    auto minimum = std::make_shared<NSLayoutConstraint>(
        weakOf(*spacer), axes.horizontal ? NSLayoutAttribute::width : NSLayoutAttribute::height,
        R::greaterThanOrEqual, std::weak_ptr<LayoutItem>{}, NSLayoutAttribute::notAnAttribute, 0,
        spacing_);
    add(minimum);
    spacers_.push_back(spacer);
  }
  add(axes.relate(*visible.back(), box, true, kEnd, kEnd, R::equal, 0));
  // fillEqually gives each visible view the first one's main-axis size.
  if (distribution_ == Distribution::fillEqually) {
    for (std::size_t i = 1; i < visible.size(); ++i) {
      add(axes.size(*visible[i], *visible.front(), true, R::equal));
    }
  }
}

void UIStackView::constrainAcrossAxis(const std::vector<std::shared_ptr<UIView>>& visible,
                                      LayoutItem& box) {
  AxisAnchors axes{axis_ == UILayoutConstraintAxis::horizontal};
  auto add = [this](std::shared_ptr<NSLayoutConstraint> constraint) {
    addStackConstraint(std::move(constraint));
  };
  using R = NSLayoutRelation;
  for (const auto& view : visible) {
    switch (alignment_) {
      case Alignment::fill:
        add(axes.relate(*view, box, false, kStart, kStart, R::equal, 0));
        add(axes.relate(*view, box, false, kEnd, kEnd, R::equal, 0));
        break;
      case Alignment::leading:
      // Baseline alignments are laid out as leading or trailing edges.
      case Alignment::firstBaseline:
        add(axes.relate(*view, box, false, kStart, kStart, R::equal, 0));
        add(axes.relate(*view, box, false, kEnd, kEnd, R::lessThanOrEqual, 0));
        break;
      case Alignment::trailing:
      case Alignment::lastBaseline:
        add(axes.relate(*view, box, false, kEnd, kEnd, R::equal, 0));
        add(axes.relate(*view, box, false, kStart, kStart, R::greaterThanOrEqual, 0));
        break;
      case Alignment::center:
        add(axes.relate(*view, box, false, kCenter, kCenter, R::equal, 0));
        add(axes.relate(*view, box, false, kStart, kStart, R::greaterThanOrEqual, 0));
        add(axes.relate(*view, box, false, kEnd, kEnd, R::lessThanOrEqual, 0));
        break;
    }
    // Fill already pins both edges. The other alignments add equalities at just below fitting-size
    // priority, so they give way to the required inequalities above.
    if (alignment_ != Alignment::fill) {
      // The stack hugs its largest item across the axis.
      addStackConstraint(axes.size(box, *view, false, R::equal),
                         UILayoutPriorityFittingSizeLevel - 1);
    }
  }
}

}  // namespace tz
