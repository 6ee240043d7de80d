/*
 * Flow-layout geometry helpers that read the layout's collection view, when it has one, and derive
 * sizes, offsets and per-line item counts from it; itemsPerLine builds on availableSize, which in
 * turn combines the view's safe area, content insets and the section insets.
 */
#include "utils/uikit/collection_helpers.h"

#include <cmath>
#include <limits>

#include "utils/uikit/insets.h"

namespace tz {

void reloadDataAndLayout(UICollectionView& view) {
  view.reloadData();
  view.layoutIfNeeded();
}

Size availableSize(const UICollectionViewFlowLayout& layout) {
  const UICollectionView* view = layout.collectionView();
  if (view == nullptr) return Size::zero();
  const EdgeInsets insets = view->safeAreaInsets() + view->contentInset() + layout.sectionInset;
  return inset(view->bounds().size, insets);
}

Size collectionViewSize(const UICollectionViewFlowLayout& layout) {
  const UICollectionView* view = layout.collectionView();
  return view == nullptr ? Size::zero() : view->bounds().size;
}

Point maxContentOffset(const UICollectionViewFlowLayout& layout) {
  const Size content = layout.collectionViewContentSize();
  const Size bounds = collectionViewSize(layout);
  return {content.width - bounds.width, content.height - bounds.height};
}

EdgeInsets totalInsets(const UICollectionViewFlowLayout& layout) {
  const UICollectionView* view = layout.collectionView();
  if (view == nullptr) return layout.sectionInset;
  return layout.sectionInset + view->contentInset();
}

bool isVertical(const UICollectionViewFlowLayout& layout) {
  return layout.scrollDirection == UICollectionViewScrollDirection::vertical;
}

int itemsPerLine(const UICollectionViewFlowLayout& layout, const Size& itemSize) {
  const Size available = availableSize(layout);
  const bool vertical = isVertical(layout);
  const double spacing = layout.minimumInterItemSpacing;
  const double length = vertical ? available.width : available.height;
  const double step = (vertical ? itemSize.width : itemSize.height) + spacing;
  // A zero or negative step would divide by zero or count backwards.
  if (!(step > 0)) return 0;
  // A line of n items needs only n - 1 gaps, so the spacing is added once to the length: a width
  // of 320 with items 100 wide and spacing 10 gives (320 + 10) / 110 = 3, and 3 * 100 + 2 * 10
  // fills exactly 320.
  const double quotient = std::trunc((length + spacing) / step);
  // The negated comparison also turns a NaN quotient into zero.
  if (!(quotient > 0)) return 0;
  // Converting a double outside int's range to int is undefined, so huge counts are clamped first.
  if (quotient >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(quotient);
}

}  // namespace tz
