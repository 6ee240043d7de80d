/*
 * Implements a collection view that gets counts and cells from a weakly held data source, places
 * items through a flow layout in wrapping lines, and keeps reuse queues per identifier. The view
 * owns the layout through a shared pointer, and the layout keeps a raw back pointer that the view
 * sets and clears. On layout the view caches counts, takes the content size and frames from the
 * layout, recycles cells that left the bounds and asks for cells newly inside them.
 */
#include "uikit/collection_view.h"

#include <algorithm>
#include <utility>

#include "foundation/diagnostics.h"

namespace tz {

UICollectionViewCell::UICollectionViewCell(const Rect& frame) : UICollectionReusableView(frame) {}

// Created on first access at the cell's current size and added as a subview; layoutSubviews keeps
// it matching the bounds afterwards.
const std::shared_ptr<UIView>& UICollectionViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<UIView>(Rect{Point::zero(), bounds().size});
    addSubview(contentView_);
  }
  return contentView_;
}

void UICollectionViewCell::layoutSubviews() {
  UICollectionReusableView::layoutSubviews();
  if (contentView_) contentView_->setFrame({Point::zero(), bounds().size});
}

// Walks sections and items in order, with an across offset within the current line and an along
// offset down the lines; a null frames pointer only measures. An item wraps only when it is not
// first in its line and would pass lineEnd, so an item wider than the line still gets a line to
// itself.
double UICollectionViewFlowLayout::place(std::vector<std::pair<IndexPath, Rect>>* frames) const {
  if (collectionView_ == nullptr) return 0;
  UICollectionView& view = *collectionView_;
  const bool vertical = scrollDirection == UICollectionViewScrollDirection::vertical;
  // Work in (across, along) coordinates: across the scroll direction and along it.
  const double itemAcross = vertical ? itemSize.width : itemSize.height;
  const double itemAlong = vertical ? itemSize.height : itemSize.width;
  const double acrossLead = vertical ? sectionInset.left : sectionInset.top;
  const double acrossTrail = vertical ? sectionInset.right : sectionInset.bottom;
  const double alongLead = vertical ? sectionInset.top : sectionInset.left;
  const double alongTrail = vertical ? sectionInset.bottom : sectionInset.right;
  const double lineEnd = crossLength() - acrossTrail;

  double along = 0;
  const int sections = view.numberOfSections();
  for (int section = 0; section < sections; ++section) {
    along += alongLead;
    const int items = view.numberOfItems(section);
    double across = acrossLead;
    for (int item = 0; item < items; ++item) {
      // With a line length of 320, zero insets, 50-wide items and spacing 10, items start at 0,
      // 60, 120, 180 and 240; the sixth would end at 350, so it opens a new line.
      if (across > acrossLead && across + itemAcross > lineEnd) {
        across = acrossLead;
        along += itemAlong + minimumLineSpacing;
      }
      if (frames != nullptr) {
        Rect frame = vertical ? Rect{across, along, itemSize.width, itemSize.height}
                              : Rect{along, across, itemSize.width, itemSize.height};
        frames->emplace_back(IndexPath{section, item}, frame);
      }
      across += itemAcross + minimumInterItemSpacing;
    }
    // The last line's extent is added only here, so an empty section contributes just its two
    // insets.
    if (items > 0) along += itemAlong;
    along += alongTrail;
  }
  return along;
}

double UICollectionViewFlowLayout::crossLength() const {
  if (collectionView_ == nullptr) return 0;
  const EdgeInsets adjusted = collectionView_->adjustedContentInset();
  const Size bounds = collectionView_->bounds().size;
  const bool vertical = scrollDirection == UICollectionViewScrollDirection::vertical;
  // Clamped so that insets wider than the bounds give 0, not a negative length.
  return std::max(
      0.0, vertical ? bounds.width - adjusted.horizontal() : bounds.height - adjusted.vertical());
}

std::vector<std::pair<IndexPath, Rect>> UICollectionViewFlowLayout::itemFrames() const {
  std::vector<std::pair<IndexPath, Rect>> frames;
  place(&frames);
  return frames;
}

Size UICollectionViewFlowLayout::collectionViewContentSize() const {
  if (collectionView_ == nullptr) return Size::zero();
  const double along = place(nullptr);
  const double across = crossLength();
  return scrollDirection == UICollectionViewScrollDirection::vertical ? Size{across, along}
                                                                      : Size{along, across};
}

UICollectionView::UICollectionView(const Rect& frame,
                                   std::shared_ptr<UICollectionViewFlowLayout> layout)
    : UIScrollView(frame) {
  // A null layout is replaced by a default flow layout inside setCollectionViewLayout.
  setCollectionViewLayout(std::move(layout));
}

UICollectionView::~UICollectionView() {
  // The back pointer is cleared only if the layout still points here, since the layout may have
  // been given to another view since.
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout) {
  // Detaches the old layout first so it no longer reports this view.
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
  layout_ = layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>();
  layout_->collectionView_ = this;
  setNeedsLayout();
}

void UICollectionView::setDataSource(
    const std::shared_ptr<UICollectionViewDataSource>& dataSource) {
  // Held weakly, so the caller must keep the data source alive; the reload drops the cached
  // counts.
  dataSource_ = dataSource;
  reloadData();
}

Size UICollectionView::contentSize() const { return layout_->collectionViewContentSize(); }

void UICollectionView::registerCell(const std::string& identifier, CellFactory factory) {
  cellFactories_[identifier] = std::move(factory);
  // Queued cells of the old registration are dropped, so later dequeues come from the new factory.
  reusableCells_.erase(identifier);
}

void UICollectionView::registerSupplementaryView(const std::string& kind,
                                                 const std::string& identifier,
                                                 SupplementaryFactory factory) {
  supplementaryFactories_[{kind, identifier}] = std::move(factory);
  reusableSupplementaryViews_.erase({kind, identifier});
}

bool UICollectionView::isCellRegistered(const std::string& identifier) const {
  return cellFactories_.contains(identifier);
}

bool UICollectionView::isSupplementaryViewRegistered(const std::string& kind,
                                                     const std::string& identifier) const {
  return supplementaryFactories_.contains({kind, identifier});
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCell(
    const std::string& identifier, const IndexPath& indexPath) {
  (void)indexPath;
  // Reuse is last in, first out; a recycled cell gets prepareForReuse before it is handed out.
  auto queue = reusableCells_.find(identifier);
  if (queue != reusableCells_.end() && !queue->second.empty()) {
    auto cell = std::move(queue->second.back());
    queue->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = cellFactories_.find(identifier);
  if (factory == cellFactories_.end() || !factory->second) {
    reportMisuse("UICollectionView", "no cell registered for identifier \"" + identifier + "\"");
    return nullptr;
  }
  auto cell = factory->second();
  // The identifier stamp is what lets recycle put the cell back into the right queue.
  if (cell) cell->dequeuedIdentifier_ = identifier;
  return cell;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& identifier, const IndexPath& indexPath) {
  (void)indexPath;
  auto queue = reusableSupplementaryViews_.find({kind, identifier});
  if (queue != reusableSupplementaryViews_.end() && !queue->second.empty()) {
    auto view = std::move(queue->second.back());
    queue->second.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto factory = supplementaryFactories_.find({kind, identifier});
  if (factory == supplementaryFactories_.end() || !factory->second) {
    reportMisuse("UICollectionView",
                 "no " + kind + " view registered for identifier \"" + identifier + "\"");
    return nullptr;
  }
  auto view = factory->second();
  if (view) view->dequeuedIdentifier_ = identifier;
  return view;
}

void UICollectionView::reloadData() {
  countsLoaded_ = false;
  // The visible cells are moved out first, so the map is empty before recycling starts.
  auto cells = std::move(visibleCells_);
  visibleCells_.clear();
  for (auto& [indexPath, cell] : cells) recycle(cell);
  setNeedsLayout();
}

void UICollectionView::loadCountsIfNeeded() {
  if (countsLoaded_) return;
  countsLoaded_ = true;
  itemCounts_.clear();
  auto source = dataSource_.lock();
  if (!source) return;
  // Negative counts become 0; without a data source there are zero sections.
  const int sections = std::max(0, source->numberOfSections(*this));
  for (int section = 0; section < sections; ++section) {
    itemCounts_.push_back(std::max(0, source->numberOfItems(*this, section)));
  }
}

int UICollectionView::numberOfSections() {
  loadCountsIfNeeded();
  return static_cast<int>(itemCounts_.size());
}

int UICollectionView::numberOfItems(int section) {
  loadCountsIfNeeded();
  if (section < 0 || section >= static_cast<int>(itemCounts_.size())) return 0;
  return itemCounts_[static_cast<std::size_t>(section)];
}

std::vector<std::pair<IndexPath, std::shared_ptr<UICollectionViewCell>>>
UICollectionView::visibleCells() const {
  return {visibleCells_.begin(), visibleCells_.end()};
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItem(
    const IndexPath& indexPath) const {
  auto found = visibleCells_.find(indexPath);
  return found == visibleCells_.end() ? nullptr : found->second;
}

void UICollectionView::recycle(const std::shared_ptr<UICollectionViewCell>& cell) {
  cell->removeFromSuperview();
  // A cell with no identifier, such as one built by hand, is removed from the view but not queued.
  if (!cell->dequeuedIdentifier_.empty()) reusableCells_[cell->dequeuedIdentifier_].push_back(cell);
}

void UICollectionView::layoutSubviews() {
  UIScrollView::layoutSubviews();
  loadCountsIfNeeded();
  // Counts are loaded before the layout asks for them, and the layout places every item twice:
  // once to measure and once for the frames.
  setContentSize(layout_->collectionViewContentSize());
  const Rect visible = bounds();
  std::map<IndexPath, Rect> wanted;
  for (const auto& [indexPath, frame] : layout_->itemFrames()) {
    // Only frames that intersect the current bounds are kept.
    if (frame.intersects(visible)) wanted.emplace(indexPath, frame);
  }
  for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
    if (wanted.contains(it->first)) {
      ++it;
    } else {
      recycle(it->second);
      it = visibleCells_.erase(it);
    }
  }
  auto source = dataSource_.lock();
  for (const auto& [indexPath, frame] : wanted) {
    auto cell = cellForItem(indexPath);
    if (!cell && source) {
      cell = source->cellForItem(*this, indexPath);
      // A cell the data source declines is skipped; without a data source, only cells that are
      // already visible are repositioned.
      if (!cell) continue;
      visibleCells_[indexPath] = cell;
    }
    if (!cell) continue;
    cell->setFrame(frame);
    // Added only when not already a subview of this view, so cells that stay visible are not added
    // again.
    if (cell->superview().get() != this) addSubview(cell);
  }
}

}  // namespace tz
