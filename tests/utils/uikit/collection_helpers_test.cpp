/*
 * Checks the collection view helpers over a flow layout: measurements read from the layout, the
 * maximum content offset, registration keyed by each type's reuse identifier, typed dequeue with
 * configuration, and reloadDataAndLayout. PhotoSource dequeues PhotoCell through the helper, so
 * tests can see which index path each cell was configured for and how often.
 */
#include "utils/uikit/collection_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/window.h"
#include "uikit_test_fixture.h"

namespace tz {
namespace {

// Records the last index path it was configured for and how many times it was configured.
class PhotoCell : public UICollectionViewCell {
 public:
  std::optional<IndexPath> configuredFor;
  int configurations = 0;
};
class OtherCell : public UICollectionViewCell {};
class TitleHeader : public UICollectionReusableView {};
class NoteFooter : public UICollectionReusableView {};

// `count` photos in one section, every cell dequeued and configured through
// the helper.
class PhotoSource : public UICollectionViewDataSource {
 public:
  // One section: the section index is ignored and count items are returned.
  int numberOfItems(UICollectionView&, int) override { return count; }
  std::shared_ptr<UICollectionViewCell> cellForItem(UICollectionView& view,
                                                    const IndexPath& indexPath) override {
    // The configure callback stamps the cell with this index path and counts one more
    // configuration.
    return dequeueCell<PhotoCell>(view, indexPath, [&](PhotoCell& cell) {
      cell.configuredFor = indexPath;
      ++cell.configurations;
    });
  }
  int count = 0;
};

class CollectionHelpersTest : public testing::UIKitHelpersTest {
 protected:
  // 50 x 50 items with 10 between items and between lines.
  static std::shared_ptr<UICollectionView> makeView(const Rect& frame) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->itemSize = {50, 50};
    layout->minimumInterItemSpacing = 10;
    layout->minimumLineSpacing = 10;
    return std::make_shared<UICollectionView>(frame, layout);
  }
};

// view chooses no collection view, one alone, or one filling the key window. total is content
// inset plus section inset; available also subtracts the safe area.
struct FlowCase {
  const char* name;
  UICollectionViewScrollDirection direction;
  enum { none, alone, inWindow } view;
  EdgeInsets contentInset;
  EdgeInsets sectionInset;
  double spacing;
  Size itemSize;
  Size available;
  Size viewSize;
  EdgeInsets total;
  int perLine;
};

constexpr auto vertical = UICollectionViewScrollDirection::vertical;
constexpr auto horizontal = UICollectionViewScrollDirection::horizontal;

// The expected counts fit floor((length + spacing) / (item + spacing)) on the scrolling axis's
// cross length. For example 174 wide with 50 items and spacing 10 gives floor(184 / 60) = 3, a
// zero step gives 0, and the "safe area" case's 756 is 844 - 47 - 34 - 3 - 4.
TEST_F(CollectionHelpersTest, FlowLayoutMeasures) {
  // Views not in a window measure 200 x 100; the window is the screen,
  // 390 x 844 with a safe area of 47 at the top and 34 at the bottom.
  const FlowCase cases[] = {
      {"vertical without a view",
       vertical,
       FlowCase::none,
       {},
       {5, 6, 7, 8},
       10,
       {50, 50},
       {0, 0},
       {0, 0},
       {5, 6, 7, 8},
       0},
      {"horizontal without a view counts from a zero length",
       horizontal,
       FlowCase::none,
       {},
       {},
       10,
       {50, 0},
       {0, 0},
       {0, 0},
       {},
       1},
      {"vertical with both insets",
       vertical,
       FlowCase::alone,
       {1, 2, 3, 4},
       {10, 10, 10, 10},
       10,
       {50, 50},
       {174, 76},
       {200, 100},
       {11, 12, 13, 14},
       3},
      {"horizontal uses the heights",
       horizontal,
       FlowCase::alone,
       {1, 2, 3, 4},
       {10, 10, 10, 10},
       10,
       {50, 50},
       {174, 76},
       {200, 100},
       {11, 12, 13, 14},
       1},
      {"vertical exact fit in the safe area",
       vertical,
       FlowCase::inWindow,
       {},
       {},
       15,
       {120, 10},
       {390, 763},
       {390, 844},
       {},
       3},
      {"horizontal inside the safe area",
       horizontal,
       FlowCase::inWindow,
       {},
       {},
       10,
       {10, 100},
       {390, 763},
       {390, 844},
       {},
       7},
      {"safe area and insets add up",
       vertical,
       FlowCase::inWindow,
       {3, 0, 0, 0},
       {0, 0, 4, 0},
       0,
       {1, 1},
       {390, 756},
       {390, 844},
       {3, 0, 4, 0},
       390},
      {"zero item and spacing divide by nothing",
       vertical,
       FlowCase::alone,
       {},
       {},
       0,
       {0, 0},
       {200, 100},
       {200, 100},
       {},
       0},
      {"negative step counts nothing",
       vertical,
       FlowCase::alone,
       {},
       {},
       10,
       {-20, 50},
       {200, 100},
       {200, 100},
       {},
       0},
      {"insets wider than the view fit nothing",
       vertical,
       FlowCase::alone,
       {},
       {0, 150, 0, 150},
       10,
       {50, 50},
       {-100, 100},
       {200, 100},
       {0, 150, 0, 150},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->scrollDirection = c.direction;
    layout->sectionInset = c.sectionInset;
    layout->minimumInterItemSpacing = c.spacing;
    std::shared_ptr<UICollectionView> view;
    std::shared_ptr<UIWindow> window;
    if (c.view == FlowCase::alone) {
      view = std::make_shared<UICollectionView>(Rect{0, 0, 200, 100}, layout);
    } else if (c.view == FlowCase::inWindow) {
      // The view fills the key window and is laid out, so the window's safe area applies to it.
      window = showInKeyWindow(std::make_shared<UIViewController>());
      view = std::make_shared<UICollectionView>(window->bounds(), layout);
      window->addSubview(view);
      window->layoutIfNeeded();
    }
    // Content inset is set only when a view exists; the "none" cases measure from the layout
    // alone.
    if (view) view->setContentInset(c.contentInset);
    EXPECT_EQ(availableSize(*layout), c.available);
    EXPECT_EQ(collectionViewSize(*layout), c.viewSize);
    EXPECT_EQ(totalInsets(*layout), c.total);
    EXPECT_EQ(isVertical(*layout), c.direction == vertical);
    EXPECT_EQ(itemsPerLine(*layout, c.itemSize), c.perLine);
  }
}

// Width 1e300 over item width 1e-300 gives a quotient far beyond int, and the result is expected
// to stop at INT_MAX.
TEST_F(CollectionHelpersTest, ItemsPerLineStopsAtTheLargestCount) {
  auto view = makeView({0, 0, 1e300, 100});
  auto& layout = *view->collectionViewLayout();
  layout.minimumInterItemSpacing = 0;
  EXPECT_EQ(itemsPerLine(layout, {1e-300, 1}), std::numeric_limits<int>::max());
}

// The maximum offset is content size less bounds on each axis, and zero without a view. With 10
// items in rows of three there are four rows: 4 * 50 + 3 * 10 = 230, less 100.
TEST_F(CollectionHelpersTest, MaxContentOffsetIsContentLessBounds) {
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  EXPECT_EQ(maxContentOffset(*layout), (Point{0, 0})) << "no view, no content";

  auto view = makeView({0, 0, 200, 100});
  auto source = std::make_shared<PhotoSource>();
  source->count = 10;
  registerCell<PhotoCell>(*view);
  view->setDataSource(source);
  // Rows of three: four rows of 50 with 10 between them.
  EXPECT_EQ(maxContentOffset(*view->collectionViewLayout()), (Point{0, 230 - 100}));
  // Changing the direction of the same layout is enough for the next measurement to use columns.
  view->collectionViewLayout()->scrollDirection = UICollectionViewScrollDirection::horizontal;
  // Columns of one (100 high): ten columns.
  EXPECT_EQ(maxContentOffset(*view->collectionViewLayout()), (Point{10 * 50 + 9 * 10 - 200, 0}));
}

// Headers and footers are registered under their element kinds, so a TitleHeader counts only as a
// header; registerSupplementaryView takes any kind string.
TEST_F(CollectionHelpersTest, RegistrationUsesTheTypesIdentifier) {
  auto view = makeView({0, 0, 200, 100});
  registerCell<PhotoCell>(*view);
  registerHeader<TitleHeader>(*view);
  registerFooter<NoteFooter>(*view);
  registerSupplementaryView<TitleHeader>(*view, "badge");
  EXPECT_TRUE(view->isCellRegistered(reuseIdentifier<PhotoCell>()));
  EXPECT_FALSE(view->isCellRegistered(reuseIdentifier<OtherCell>()));
  const std::string header = UICollectionView::elementKindSectionHeader;
  const std::string footer = UICollectionView::elementKindSectionFooter;
  EXPECT_TRUE(view->isSupplementaryViewRegistered(header, reuseIdentifier<TitleHeader>()));
  EXPECT_FALSE(view->isSupplementaryViewRegistered(footer, reuseIdentifier<TitleHeader>()));
  EXPECT_TRUE(view->isSupplementaryViewRegistered(footer, reuseIdentifier<NoteFooter>()));
  EXPECT_TRUE(view->isSupplementaryViewRegistered("badge", reuseIdentifier<TitleHeader>()));
  // Dequeuing by footer kind and NoteFooter's identifier makes a NoteFooter.
  auto made = view->dequeueReusableSupplementaryView(footer, reuseIdentifier<NoteFooter>(), {0, 0});
  EXPECT_NE(std::dynamic_pointer_cast<NoteFooter>(made), nullptr);
}

// Unregistered: null and no configure call. Registered: configured once. When a factory makes an
// OtherCell under PhotoCell's identifier, that cell is returned but not configured.
TEST_F(CollectionHelpersTest, DequeueConfiguresOnlyCellsOfTheAskedType) {
  auto view = makeView({0, 0, 200, 100});
  int calls = 0;
  auto count = [&](PhotoCell&) { ++calls; };

  auto missing = dequeueCell<PhotoCell>(*view, {0, 0}, count);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(calls, 0) << "nothing registered";

  registerCell<PhotoCell>(*view);
  auto photo = dequeueCell<PhotoCell>(*view, {0, 0}, count);
  EXPECT_NE(std::dynamic_pointer_cast<PhotoCell>(photo), nullptr);
  EXPECT_EQ(calls, 1);

  // Another class under the photo identifier comes back unconfigured.
  view->registerCell(reuseIdentifier<PhotoCell>(), [] { return std::make_shared<OtherCell>(); });
  auto other = dequeueCell<PhotoCell>(*view, {0, 1}, count);
  EXPECT_NE(std::dynamic_pointer_cast<OtherCell>(other), nullptr);
  EXPECT_EQ(calls, 1);
}

// The cells are visible right after each call, with no separate layout pass. Shrinking from three
// items to one reuses a cell from before, configures it a second time for {0, 0}, and leaves one
// cell among the view's subviews.
TEST_F(CollectionHelpersTest, ReloadDataAndLayoutShowsNewDataAtOnceWithReusedCells) {
  auto view = makeView({0, 0, 200, 100});
  auto source = std::make_shared<PhotoSource>();
  source->count = 3;
  registerCell<PhotoCell>(*view);
  view->setDataSource(source);
  reloadDataAndLayout(*view);
  ASSERT_EQ(view->visibleCells().size(), 3u);
  std::vector<std::shared_ptr<UICollectionViewCell>> before;
  for (const auto& [path, cell] : view->visibleCells()) before.push_back(cell);

  source->count = 1;
  reloadDataAndLayout(*view);
  ASSERT_EQ(view->visibleCells().size(), 1u);
  auto again = std::static_pointer_cast<PhotoCell>(view->cellForItem({0, 0}));
  EXPECT_EQ(again->configuredFor, (IndexPath{0, 0}));
  EXPECT_EQ(again->configurations, 2) << "a recycled cell is configured again";
  EXPECT_NE(std::find(before.begin(), before.end(), again), before.end()) << "no new cell was made";
  EXPECT_EQ(view->subviews().size(), 1u);
}

}  // namespace
}  // namespace tz
