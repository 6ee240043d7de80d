#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "uikit/scroll_view.h"

namespace tz {

class UICollectionView;

// The place of an item: its section and its position inside the section.
struct IndexPath {
  int section = 0;
  int item = 0;
  friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// A view the collection view places and recycles: cells and supplementary
// views.
class UICollectionReusableView : public UIView {
 public:
  using UIView::UIView;
  // The identifier the view was dequeued under; empty for a view made by hand.
  const std::string& dequeuedIdentifier() const { return dequeuedIdentifier_; }
  // Called before a recycled view is handed out again.
  virtual void prepareForReuse() {}

 private:
  friend class UICollectionView;
  std::string dequeuedIdentifier_;
};

// A cell; its content goes into `contentView`, which fills it.
class UICollectionViewCell : public UICollectionReusableView {
 public:
  explicit UICollectionViewCell(const Rect& frame = Rect::zero());
  const std::shared_ptr<UIView>& contentView();
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIView> contentView_;
};

// What the collection view shows. Held weakly by the view.
class UICollectionViewDataSource {
 public:
  virtual ~UICollectionViewDataSource() = default;
  virtual int numberOfSections(UICollectionView& view) {
    (void)view;
    return 1;
  }
  virtual int numberOfItems(UICollectionView& view, int section) = 0;
  // Normally a cell from `view.dequeueReusableCell`.
  virtual std::shared_ptr<UICollectionViewCell> cellForItem(UICollectionView& view,
                                                            const IndexPath& indexPath) = 0;
};

enum class UICollectionViewScrollDirection { vertical, horizontal };

// Places items in lines: rows when scrolling vertically, columns when
// scrolling horizontally. Items keep the minimum spacing and start at the
// leading edge; a line holds at least one item.
class UICollectionViewFlowLayout {
 public:
  UICollectionViewScrollDirection scrollDirection = UICollectionViewScrollDirection::vertical;
  Size itemSize{50, 50};
  double minimumInterItemSpacing = 10;
  double minimumLineSpacing = 10;
  EdgeInsets sectionInset;

  // The collection view this layout belongs to, if any.
  UICollectionView* collectionView() const { return collectionView_; }
  // The size of all items with their insets and spacing, for the view's
  // current data; zero without a collection view.
  Size collectionViewContentSize() const;
  // Frames of every item in content coordinates, in index-path order.
  std::vector<std::pair<IndexPath, Rect>> itemFrames() const;

 private:
  friend class UICollectionView;
  // Places the items (into `frames` when given); returns the content's length
  // along the scroll direction.
  double place(std::vector<std::pair<IndexPath, Rect>>* frames) const;
  // The view's bounds across the scroll direction, less its adjusted insets.
  double crossLength() const;
  UICollectionView* collectionView_ = nullptr;
};

// A scrolling view of cells supplied by a data source and placed by a flow
// layout. Cells that scroll out of the bounds go back to a reuse queue per
// identifier. The content size is the layout's.
class UICollectionView : public UIScrollView {
 public:
  static inline const std::string elementKindSectionHeader = "UICollectionElementKindSectionHeader";
  static inline const std::string elementKindSectionFooter = "UICollectionElementKindSectionFooter";

  using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>()>;
  using SupplementaryFactory = std::function<std::shared_ptr<UICollectionReusableView>()>;

  UICollectionView(const Rect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout);
  ~UICollectionView() override;

  const std::shared_ptr<UICollectionViewFlowLayout>& collectionViewLayout() const {
    return layout_;
  }
  void setCollectionViewLayout(std::shared_ptr<UICollectionViewFlowLayout> layout);

  std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource);

  Size contentSize() const override;

  // A later registration under the same identifier replaces the earlier one.
  void registerCell(const std::string& identifier, CellFactory factory);
  void registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                 SupplementaryFactory factory);
  bool isCellRegistered(const std::string& identifier) const;
  bool isSupplementaryViewRegistered(const std::string& kind, const std::string& identifier) const;

  // A recycled cell of the identifier, else a new one from its factory; none
  // (reported on the misuse channel) for an identifier never registered.
  std::shared_ptr<UICollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            const IndexPath& indexPath);
  std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryView(
      const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

  // Asks the data source again on the next layout; every visible cell goes
  // back to its reuse queue.
  void reloadData();
  int numberOfSections();
  int numberOfItems(int section);

  // The cells on screen, in index-path order.
  std::vector<std::pair<IndexPath, std::shared_ptr<UICollectionViewCell>>> visibleCells() const;
  std::shared_ptr<UICollectionViewCell> cellForItem(const IndexPath& indexPath) const;

  void layoutSubviews() override;

 private:
  void loadCountsIfNeeded();
  void recycle(const std::shared_ptr<UICollectionViewCell>& cell);

  std::shared_ptr<UICollectionViewFlowLayout> layout_;
  std::weak_ptr<UICollectionViewDataSource> dataSource_;
  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::pair<std::string, std::string>, SupplementaryFactory> supplementaryFactories_;
  std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> reusableCells_;
  std::map<std::pair<std::string, std::string>,
           std::vector<std::shared_ptr<UICollectionReusableView>>>
      reusableSupplementaryViews_;
  std::map<IndexPath, std::shared_ptr<UICollectionViewCell>> visibleCells_;
  std::vector<int> itemCounts_;
  bool countsLoaded_ = false;
};

}  // namespace tz
