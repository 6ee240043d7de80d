/*
 * Drives a collection view with a flow layout of 50 x 50 items spaced 10 apart, and checks which
 * cells become subviews, where they are placed and how they are recycled. A counting factory and a
 * cell that counts prepareForReuse let the tests tell newly made cells from reused ones. Each cell
 * also records the index path it was configured for, so the visible set can be matched against its
 * paths. Other tests cover section and content insets, horizontal flow, reloading, supplementary
 * registration by kind, and the layout's link back to its view.
 */
#include "uikit/collection_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

// prepareForReuse is counted so a test can sum how often the visible cells were recycled.
class CountingCell : public UICollectionViewCell {
 public:
  void prepareForReuse() override { ++reuses; }
  int reuses = 0;
  IndexPath shown;
};

// Numbered items in one or more sections, each cell dequeued under "cell".
class NumberSource : public UICollectionViewDataSource {
 public:
  explicit NumberSource(std::vector<int> counts) : counts(std::move(counts)) {}
  int numberOfSections(UICollectionView&) override { return static_cast<int>(counts.size()); }
  int numberOfItems(UICollectionView&, int section) override {
    return counts[static_cast<std::size_t>(section)];
  }
  std::shared_ptr<UICollectionViewCell> cellForItem(UICollectionView& view,
                                                    const IndexPath& indexPath) override {
    auto cell = view.dequeueReusableCell("cell", indexPath);
    // Only CountingCell instances record their path; shownPaths casts every visible cell to
    // CountingCell and compares that path.
    if (auto counting = std::dynamic_pointer_cast<CountingCell>(cell)) counting->shown = indexPath;
    return cell;
  }
  std::vector<int> counts;
};

class CollectionViewTest : public testing::UIKitTest {
 protected:
  std::shared_ptr<UICollectionView> makeView(
      const Rect& frame, std::vector<int> counts,
      UICollectionViewScrollDirection direction = UICollectionViewScrollDirection::vertical) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->scrollDirection = direction;
    layout->itemSize = {50, 50};
    layout->minimumInterItemSpacing = 10;
    layout->minimumLineSpacing = 10;
    auto view = std::make_shared<UICollectionView>(frame, layout);
    // Every cell the view has to create, rather than reuse, goes through this factory and raises
    // made.
    view->registerCell("cell", [this] {
      ++made;
      return std::make_shared<CountingCell>();
    });
    source = std::make_shared<NumberSource>(std::move(counts));
    view->setDataSource(source);
    return view;
  }

  static std::vector<IndexPath> shownPaths(const UICollectionView& view) {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : view.visibleCells()) {
      // Each visible cell must be a subview of the collection view and be configured for its own
      // path.
      EXPECT_EQ(cell->superview().get(), &view);
      EXPECT_EQ(std::static_pointer_cast<CountingCell>(cell)->shown, path);
      paths.push_back(path);
    }
    return paths;
  }

  int made = 0;
  std::shared_ptr<NumberSource> source;
};

// Inclusive at both ends: items(0, 0, 5) gives six paths.
std::vector<IndexPath> items(int section, int from, int to) {
  std::vector<IndexPath> paths;
  for (int item = from; item <= to; ++item) paths.push_back({section, item});
  return paths;
}

TEST_F(CollectionViewTest, VerticalFlowPlacesOnlyVisibleCellsInRows) {
  auto view = makeView({0, 0, 200, 100}, {10});
  view->layoutIfNeeded();
  // Three 50-point items with 10 between them fit a 200-point row; rows at
  // 0 and 60 show, the row at 120 is below the bounds.
  EXPECT_EQ(shownPaths(*view), items(0, 0, 5));
  // The third item's x is 2 x (50 + 10) = 120, so leftover row width is not spread between items.
  expectFrame(view->cellForItem({0, 2})->frame(), {120, 0, 50, 50}, "third item");
  expectFrame(view->cellForItem({0, 3})->frame(), {0, 60, 50, 50}, "next row");
  // Ten items in rows of three make four rows: 4 x 50 + 3 x 10 = 230.
  EXPECT_EQ(view->contentSize(), (Size{200, 4 * 50 + 3 * 10}));
  EXPECT_EQ(made, 6);
}

TEST_F(CollectionViewTest, ScrollingRecyclesCellsInsteadOfMakingNewOnes) {
  auto view = makeView({0, 0, 200, 100}, {10});
  view->layoutIfNeeded();
  auto first = view->cellForItem({0, 0});
  // The bounds now cover y 120 to 220: the row at 120 (items 6 to 8) and the row at 180 (item 9).
  view->setContentOffset({0, 120});
  view->layoutIfNeeded();
  EXPECT_EQ(shownPaths(*view), items(0, 6, 9));
  EXPECT_EQ(made, 6) << "cells that left the bounds are reused";
  EXPECT_EQ(first->superview(), nullptr);
  int reuses = 0;
  for (const auto& [path, cell] : view->visibleCells()) {
    reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
  }
  // Each of the four shown cells was reused once from the six made earlier.
  EXPECT_EQ(reuses, 4);
}

TEST_F(CollectionViewTest, ReloadAsksTheDataSourceAgain) {
  auto view = makeView({0, 0, 200, 100}, {10});
  view->layoutIfNeeded();
  source->counts = {2, 1};
  view->reloadData();
  view->layoutIfNeeded();
  // The second section starts a new row below the first.
  EXPECT_EQ(shownPaths(*view), (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));
  // No line spacing separates the sections: the second section's row begins right under the first
  // one, at y 50.
  expectFrame(view->cellForItem({1, 0})->frame(), {0, 50, 50, 50}, "second section");
  // All three cells came from the reuse pool.
  EXPECT_EQ(made, 6);
  EXPECT_EQ(view->subviews().size(), 3u) << "cells of the old data left the view";
}

TEST_F(CollectionViewTest, HorizontalFlowFillsColumns) {
  auto view = makeView({0, 0, 100, 120}, {5}, UICollectionViewScrollDirection::horizontal);
  view->layoutIfNeeded();
  // Two items fit the 120-point height; columns at 0 and 60 show.
  EXPECT_EQ(shownPaths(*view), items(0, 0, 3));
  expectFrame(view->cellForItem({0, 1})->frame(), {0, 60, 50, 50}, "below the first");
  // Items fill each column from top to bottom first; five items need three columns, 3 x 50 + 2 x
  // 10 = 170 wide.
  expectFrame(view->cellForItem({0, 2})->frame(), {60, 0, 50, 50}, "next column");
  EXPECT_EQ(view->contentSize(), (Size{3 * 50 + 2 * 10, 120}));
}

TEST_F(CollectionViewTest, InsetsShiftTheContentAndNarrowTheLines) {
  auto view = makeView({0, 0, 200, 100}, {4});
  view->collectionViewLayout()->sectionInset = {5, 20, 5, 20};
  view->setContentInset({20, 0, 0, 0});
  view->layoutIfNeeded();
  // 160 points are left for a row: two items; the first layout scrolls to
  // the top of the content inset.
  EXPECT_EQ(view->contentOffset(), (Point{0, -20}));
  // Rows start at the section inset of 5; the second item sits at 20 + 60 = 80, and the third
  // wraps to y 5 + 60 = 65.
  expectFrame(view->cellForItem({0, 1})->frame(), {80, 5, 50, 50}, "second item");
  expectFrame(view->cellForItem({0, 2})->frame(), {20, 65, 50, 50}, "second row");
  EXPECT_EQ(view->contentSize(), (Size{200, 5 + 50 + 10 + 50 + 5}));
}

TEST_F(CollectionViewTest, ItemWiderThanTheViewGetsALineOfItsOwn) {
  auto view = makeView({0, 0, 40, 200}, {3});
  view->layoutIfNeeded();
  // A 50-point item does not fit in 40 points, yet it is still placed, each on a row of its own at
  // y 0, 60 and 120; content height is 3 x 50 + 2 x 10 = 170 and width stays 40.
  expectFrame(view->cellForItem({0, 1})->frame(), {0, 60, 50, 50}, "own row");
  EXPECT_EQ(view->contentSize(), (Size{40, 170}));
}

TEST_F(CollectionViewTest, DequeueWithoutRegistrationGivesNoCell) {
  auto view = makeView({0, 0, 200, 100}, {1});
  // Dequeuing with an unregistered identifier returns null instead of making a cell.
  EXPECT_EQ(view->dequeueReusableCell("unknown", {0, 0}), nullptr);
  EXPECT_EQ(view->dequeueReusableSupplementaryView(UICollectionView::elementKindSectionHeader,
                                                   "cell", {0, 0}),
            nullptr)
      << "a cell identifier is no header registration";
}

TEST_F(CollectionViewTest, SupplementaryViewsAreKeptApartByKind) {
  auto view = makeView({0, 0, 200, 100}, {1});
  view->registerSupplementaryView(UICollectionView::elementKindSectionHeader, "title",
                                  [] { return std::make_shared<UICollectionReusableView>(); });
  // Registrations are keyed by kind and identifier, so the same identifier is unknown as a footer.
  EXPECT_TRUE(
      view->isSupplementaryViewRegistered(UICollectionView::elementKindSectionHeader, "title"));
  EXPECT_FALSE(
      view->isSupplementaryViewRegistered(UICollectionView::elementKindSectionFooter, "title"));
  auto header = view->dequeueReusableSupplementaryView(UICollectionView::elementKindSectionHeader,
                                                       "title", {0, 0});
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->dequeuedIdentifier(), "title");
}

TEST_F(CollectionViewTest, LayoutKnowsItsViewOnlyWhileAttached) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  // A detached layout has no view and reports a zero content size.
  EXPECT_EQ(layout->collectionView(), nullptr);
  EXPECT_EQ(layout->collectionViewContentSize(), Size::zero());
  {
    auto view = std::make_shared<UICollectionView>(Rect{0, 0, 100, 100}, layout);
    EXPECT_EQ(layout->collectionView(), view.get());
    auto other = std::make_shared<UICollectionViewFlowLayout>();
    // Swapping layouts detaches the old one and attaches the new one.
    view->setCollectionViewLayout(other);
    EXPECT_EQ(layout->collectionView(), nullptr);
    EXPECT_EQ(other->collectionView(), view.get());
    view->setCollectionViewLayout(layout);
  }
  EXPECT_EQ(layout->collectionView(), nullptr) << "the view is gone";
}

}  // namespace
}  // namespace tz
