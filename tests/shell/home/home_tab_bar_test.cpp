/*
 * Tests HomeTabBarView with its three home items along the bottom of a 390-wide window: layout,
 * selection styling, icon stroke weight measured from rendered alpha, pixel snapshots,
 * reselection, background hiding on transparent tabs, tap delegation and press feedback. showBar
 * builds a new bar and new items on each call. Its transparent argument lists the tab indices
 * whose selection hides the bar background, {0} by default. RecordingBarDelegate keeps each
 * reported tap so tests can check the item and the index the bar passes on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/resources/asset_symbols.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "home_test_support.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "shell/home/home_tab_bar_item_view.h"
#include "shell/home/home_tab_bar_view.h"
#include "uikit/touch_driver.h"
#include "uikit/view_controller.h"

namespace tz {
namespace {

class RecordingBarDelegate : public TabBarViewDelegate {
 public:
  void didSelectItem(TabBarViewable& bar, TabBarItemViewable& item, int index) override {
    (void)bar;
    // Keeps a raw item pointer for identity checks; it stays valid while items_ holds the items.
    taps.push_back({&item, index});
  }
  struct Tap {
    TabBarItemViewable* item;
    int index;
  };
  std::vector<Tap> taps;
};

// m11 of the presentation transform is the horizontal scale as currently drawn, including
// mid-animation values.
double shownScale(const UIView& view) { return view.layer().presentationTransform().m11; }

class HomeTabBarTest : public testing::HomeTest {
 protected:
  // The home bar with its three items along the bottom of a window.
  void showBar(std::vector<int> transparent = {0}) {
    // The last argument, 60, is the item height the tests read back as bar_->height().
    bar_ = HomeTabBarView::make(false, std::move(transparent), 60);
    items_ = {HomeTabBarItemView::chatItem(), HomeTabBarItemView::scanItem(),
              HomeTabBarItemView::settingsItem()};
    bar_->setItems({items_.begin(), items_.end()});
    bar_->setDelegate(delegate_);
    auto root = std::make_shared<UIViewController>();
    root->loadViewIfNeeded();
    root->view()->addSubview(bar_);
    // The frame starts at y 750 and is 94 high: 60 for the items plus the 34-point bottom safe
    // area of the default screen.
    bar_->setFrame({0, 844 - 94, 390, 94});
    showInKeyWindow(root);
  }

  std::shared_ptr<HomeTabBarView> bar_;
  std::vector<std::shared_ptr<HomeTabBarItemView>> items_;
  std::shared_ptr<RecordingBarDelegate> delegate_ = std::make_shared<RecordingBarDelegate>();
};

TEST_F(HomeTabBarTest, ItemsShareTheWidthAboveTheHomeIndicator) {
  showBar();
  ASSERT_EQ(bar_->stackView()->arrangedSubviews().size(), 3u);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Rect frame = items_[i]->convertRectTo(items_[i]->bounds(), bar_.get());
    // 390 wide less 15 on each side leaves 360, shared by three items at 120 each; item i starts
    // at 15 + 120i, so item 2 starts at 255.
    EXPECT_NEAR(frame.minX(), 15 + 120.0 * static_cast<double>(i), 1e-6) << i;
    EXPECT_NEAR(frame.width(), 120, 1e-6) << i;
    EXPECT_NEAR(frame.minY(), 0, 1e-6) << i;
    EXPECT_NEAR(frame.height(), 60, 1e-6) << i;
  }
  EXPECT_EQ(items_[0]->title(), "Chat");
  EXPECT_EQ(items_[1]->title(), "Scan");
  EXPECT_EQ(items_[2]->title(), "Settings");
  // The underline view is never added to the hierarchy.
  EXPECT_EQ(bar_->underlineView()->superview(), nullptr);
  EXPECT_EQ(bar_->height(), 60);
}

TEST_F(HomeTabBarTest, SelectionStylesTheItemsAndHidesTheBackgroundOnTransparentTabs) {
  showBar();
  const Color accent = AssetSymbols::accentBlue().color();
  const Color secondary = AssetSymbols::foregroundSecondaryMeadow().color();
  for (int selected = 0; selected < 3; ++selected) {
    // Selection is animated for every index except 0, so both the animated and the plain path are
    // checked.
    bar_->select(selected, selected > 0);
    // With the default transparent list {0}, only selecting the chat tab hides the background.
    EXPECT_EQ(bar_->backgroundView()->isHidden(), selected == 0) << selected;
    for (int i = 0; i < 3; ++i) {
      const auto& item = *items_[static_cast<std::size_t>(i)];
      const bool on = i == selected;
      SCOPED_TRACE("selected " + std::to_string(selected) + ", item " + std::to_string(i));
      EXPECT_EQ(item.state(), on ? TabBarItemState::selected : TabBarItemState::normal);
      EXPECT_EQ(item.gradientView()->isHidden(), !on);
      const Color expected = on ? accent : secondary;
      for (auto style : {UserInterfaceStyle::light, UserInterfaceStyle::dark}) {
        // Colours are resolved in both light and dark styles, since a dynamic colour can match in
        // one and differ in the other.
        EXPECT_EQ(item.iconView()->tintColor().resolved(style), expected.resolved(style));
        EXPECT_EQ(item.titleLabel()->textColor().resolved(style), expected.resolved(style));
      }
      EXPECT_EQ(item.titleLabel()->font().weight, on ? FontWeight::semibold : FontWeight::medium);
      EXPECT_EQ(item.titleLabel()->font().pointSize, 10);
      ASSERT_TRUE(item.iconView()->image().has_value());
    }
  }
  // The chat item swaps to its filled symbol; the glow lies behind it.
  bar_->select(1, false);
  // The chat icon's bitmap is taken while the chat item is unselected, so it can be compared with
  // the one shown after selection.
  const auto outline = items_[0]->iconView()->image()->bitmap();
  bar_->select(0, false);
  EXPECT_NE(items_[0]->iconView()->image()->bitmap(), outline);
  // The gradient glow is the first subview, so it is drawn behind the icon and the title.
  EXPECT_EQ(items_[0]->subviews().front(), items_[0]->gradientView());
  EXPECT_EQ(items_[0]->gradientView()->alpha(), 0.5);
}

// The covered area of an image, in pixels: the alpha of every pixel summed.
double ink(const Image& image) {
  // Sums coverage over 4-byte pixels with alpha last: an opaque pixel adds 1 and a
  // half-transparent one about 0.5.
  double sum = 0;
  const auto& bytes = image.bitmap()->bytes;
  for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i] / 255.0;
  return sum;
}

// Normal icons are medium symbols and selected ones semibold, both heavier
// than the symbol at the regular weight; so the scan item, one symbol in both
// states, still changes when selected.
TEST_F(HomeTabBarTest, IconsAreDrawnAtMediumAndSelectedAtSemibold) {
  showBar();
  struct Case {
    int index;
    const char* normal;
    const char* selected;
    double pointSize;
  };
  const Case cases[] = {{0, "ellipsis.message", "ellipsis.message.fill", 20},
                        {1, "viewfinder", "viewfinder", 20},
                        {2, "gearshape", "gearshape.fill", 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal);
    const auto& item = *items_[static_cast<std::size_t>(c.index)];
    // Selecting the next index modulo 3 leaves item c.index normal; for index 2 that selects 0.
    bar_->select((c.index + 1) % 3, false);
    const Image normal = *item.iconView()->image();
    bar_->select(c.index, false);
    const Image selected = *item.iconView()->image();
    auto regular = [&](const char* name) {
      const VectorIcon symbol = *symbolImage(name);
      // The width keeps the symbol's aspect ratio at a height of pointSize; a 30 by 24 symbol
      // drawn at 20 becomes 25 by 20.
      const Size size{symbol.size.width * c.pointSize / symbol.size.height, c.pointSize};
      // The reference is the symbol drawn with a default palette at the shown icon's scale,
      // standing for the regular weight.
      return renderIcon(symbol, size, normal.scale(), IconPalette{});
    };
    // Equal sizes make ink comparable; a larger image would pass on area alone.
    ASSERT_EQ(normal.size(), regular(c.normal).size());
    // A normal icon needs more than 4% more ink than the regular-weight symbol, and a selected one
    // more than 6%.
    EXPECT_GT(ink(normal), ink(regular(c.normal)) * 1.04) << "medium";
    EXPECT_GT(ink(selected), ink(regular(c.selected)) * 1.06) << "semibold";
  }
  bar_->select(0, false);
  // The scan item shows the same symbol in both states, so an ink gain of more than 5% can come
  // only from the change of weight.
  const double scanNormal = ink(*items_[1]->iconView()->image());
  bar_->select(1, false);
  EXPECT_GT(ink(*items_[1]->iconView()->image()), scanNormal * 1.05);
}

// The bar as drawn, with the scan item selected and then normal (the
// settings tab selected, so the bar's background is the same): the selected
// icon draws heavier strokes in the accent blue.
TEST_F(HomeTabBarTest, SnapshotsOfTheBarInBothStates) {
  showBar();
  // A mid grey background makes both the blue and the grey-green tint stand out from it.
  window_->rootViewController()->view()->setBackgroundColor(Color::fromRGB(0x808890));
  struct Shot {
    int selected;
    const char* file;
    Color tint;
    int pixels = 0;
  };
  Shot shots[] = {
      {1, "home_tab_bar_scan_selected.png", AssetSymbols::accentBlue().color()},
      {2, "home_tab_bar_scan_normal.png", AssetSymbols::foregroundSecondaryMeadow().color()}};
  for (Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    bar_->select(shot.selected, false);
    settle();
    // The window is rendered at scale 2, and the image is kept under the shot's file name.
    const Image image = testing::keep(renderViewToPNG(*window_, 2), shot.file);
    const Rect icon =
        items_[1]->iconView()->convertRectTo(items_[1]->iconView()->bounds(), window_.get());
    ASSERT_GT(icon.width(), 15);
    const Color tint = shot.tint.resolved(UserInterfaceStyle::light);
    const double s = image.scale();
    // The icon's frame in points is scaled to pixels, so a 20-point-wide icon covers 40 pixel
    // columns.
    for (int y = static_cast<int>(icon.minY() * s); y < static_cast<int>(icon.maxY() * s); ++y) {
      for (int x = static_cast<int>(icon.minX() * s); x < static_cast<int>(icon.maxX() * s); ++x) {
        if (testing::colorNear(image.bitmap()->color(x, y), tint, 0.06)) ++shot.pixels;
      }
    }
    const Rect title =
        items_[1]->titleLabel()->convertRectTo(items_[1]->titleLabel()->bounds(), window_.get());
    // More than 3 sampled points of the title must be close to the item's tint.
    EXPECT_GT(testing::pointsNear(image, title, tint, 0.2), 3) << "the title in the item's colour";
  }
  EXPECT_GT(shots[1].pixels, 100) << "the normal icon in its grey green";
  // The selected icon must have over 30% more tinted pixels than the normal one, because of its
  // heavier strokes.
  EXPECT_GT(shots[0].pixels, shots[1].pixels * 1.3)
      << "the selected icon is heavier: " << shots[0].pixels << " against " << shots[1].pixels;
}

TEST_F(HomeTabBarTest, SelectingTheSameIndexAgainRestylesNothing) {
  showBar();
  bar_->select(1, false);
  std::vector<int> updates;
  // The counts are recorded after the first selection, so the check covers only the second call
  // with the same index.
  for (const auto& item : items_) updates.push_back(item->appearanceUpdates());
  bar_->select(1, true);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    EXPECT_EQ(items_[i]->appearanceUpdates(), updates[i]) << i;
  }
}

TEST_F(HomeTabBarTest, WithoutTransparentTabsTheBackgroundStays) {
  // An empty transparent list means no index hides the background.
  showBar({});
  for (int index : {0, 1, 2}) {
    bar_->select(index, false);
    EXPECT_FALSE(bar_->backgroundView()->isHidden()) << index;
  }
}

TEST_F(HomeTabBarTest, TapsReachTheDelegateWithTheItemAndItsIndex) {
  showBar();
  TouchDriver driver(window_);
  driver.tap(items_[2]);
  driver.tap(items_[0]);
  ASSERT_EQ(delegate_->taps.size(), 2u);
  EXPECT_EQ(delegate_->taps[0].index, 2);
  EXPECT_EQ(delegate_->taps[0].item, items_[2].get());
  EXPECT_EQ(delegate_->taps[1].index, 0);
  // A tap never changes the selection by itself.
  EXPECT_EQ(items_[2]->state(), TabBarItemState::normal);

  // Without a delegate a tap does nothing.
  bar_->setDelegate(std::weak_ptr<TabBarViewDelegate>());
  driver.tap(items_[1]);
  EXPECT_EQ(delegate_->taps.size(), 2u);
}

TEST_F(HomeTabBarTest, APressShrinksTheIconAndPlaysOneHapticAtTouchDown) {
  struct Case {
    bool vibration;
    int haptics;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.vibration ? "vibration on" : "vibration off");
    // The vibration setting is read through settings_, the app haptics installed by HomeTest, and
    // must be set before showBar.
    settings_->vibrationOn = c.vibration;
    showBar();
    // Haptics recorded during setup and showing are cleared so only the press is counted.
    HapticLog::shared().clear();
    auto& icon = *items_[1]->iconView();
    const Point centre = TouchDriver(window_).centerOf(*items_[1]);
    auto touch = window_->touchDown(centre, MainQueue::shared().now());
    settle();
    EXPECT_EQ(selectionHaptics(), c.haptics);
    // After 0.2 seconds the press-down animation is expected to have finished at a scale of 0.925.
    MainQueue::shared().advance(0.2);
    EXPECT_NEAR(shownScale(icon), 0.925, 1e-9);

    // The finger moves away and the touch is cancelled: the icon comes back,
    // no tap is reported and no second haptic plays.
    window_->touchMove(touch, {centre.x + 200, centre.y - 300}, MainQueue::shared().now());
    window_->touchCancel(touch, MainQueue::shared().now());
    MainQueue::shared().advance(0.2);
    EXPECT_NEAR(shownScale(icon), 1, 1e-9);
    EXPECT_EQ(selectionHaptics(), c.haptics);
    EXPECT_TRUE(delegate_->taps.empty());
  }
}

}  // namespace
}  // namespace tz
