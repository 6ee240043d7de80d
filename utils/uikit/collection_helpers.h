#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "graphics/geometry.h"
#include "uikit/collection_view.h"
#include "utils/uikit/reusable.h"

namespace tz {

// Reloads the data and lays the view out at once.
void reloadDataAndLayout(UICollectionView& view);

// Registers T for cells under T's reuse identifier.
template <typename T>
void registerCell(UICollectionView& view) {
  static_assert(std::is_base_of_v<UICollectionViewCell, T>, "T must be a cell");
  view.registerCell(reuseIdentifier<T>(), [] { return std::make_shared<T>(); });
}

// Registers T for supplementary views of `kind` under T's reuse identifier.
template <typename T>
void registerSupplementaryView(UICollectionView& view, const std::string& kind) {
  static_assert(std::is_base_of_v<UICollectionReusableView, T>, "T must be a reusable view");
  view.registerSupplementaryView(kind, reuseIdentifier<T>(), [] { return std::make_shared<T>(); });
}

template <typename T>
void registerHeader(UICollectionView& view) {
  registerSupplementaryView<T>(view, UICollectionView::elementKindSectionHeader);
}

template <typename T>
void registerFooter(UICollectionView& view) {
  registerSupplementaryView<T>(view, UICollectionView::elementKindSectionFooter);
}

// Dequeues a cell under T's reuse identifier; when it is a T, `configure`
// runs with it. The dequeued cell is returned either way.
template <typename T>
std::shared_ptr<UICollectionViewCell> dequeueCell(UICollectionView& view,
                                                  const IndexPath& indexPath,
                                                  const std::function<void(T&)>& configure) {
  static_assert(std::is_base_of_v<UICollectionViewCell, T>, "T must be a cell");
  auto cell = view.dequeueReusableCell(reuseIdentifier<T>(), indexPath);
  if (auto typed = std::dynamic_pointer_cast<T>(cell); typed && configure) configure(*typed);
  return cell;
}

// Flow-layout measures; each is zero (or the layout's own values) when the
// layout belongs to no collection view.

// The view's bounds size less its safe area, its content insets and the
// section insets, per axis.
Size availableSize(const UICollectionViewFlowLayout& layout);
// The view's bounds size.
Size collectionViewSize(const UICollectionViewFlowLayout& layout);
// The content size less the view's bounds size, per axis.
Point maxContentOffset(const UICollectionViewFlowLayout& layout);
// The section insets plus the view's content insets.
EdgeInsets totalInsets(const UICollectionViewFlowLayout& layout);
bool isVertical(const UICollectionViewFlowLayout& layout);
// How many items of `itemSize` fit across the scroll direction, with the
// minimum inter-item spacing between them. Zero when the item length plus
// the spacing is not positive or nothing fits.
int itemsPerLine(const UICollectionViewFlowLayout& layout, const Size& itemSize);

}  // namespace tz
