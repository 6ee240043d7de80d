/*
 * Renders a TabBarViewController to a PNG and checks pixel colours, using two single-colour
 * screens and a custom rounded bar. RoundedRowBar implements TabBarViewable by placing its item
 * views in an equal-width stack row and marking the selected one. colouredScreen, tab and
 * frameInWindow build the screens and tab items and turn view frames into window coordinates, the
 * space the image is sampled in. For each tab, the test selects it, lays out the window, renders
 * at scale 2, optionally writes the PNG to the folder named by TEZMO_SNAPSHOT_DIR, then checks the
 * content colour, the white title pixels, the grey bar, the dark item titles and the rounded
 * corners.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/file_manager.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "uikit/label.h"
#include "uikit/stack_view.h"
#include "uikit/window.h"
#include "utils/uikit/icon_tab_bar_item_view.h"
#include "utils/uikit/tab_bar_view_controller.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kWhite = Color::white();
const Color kBarGrey = Color::white(0.85);

// A bar of equal-width items in a row, with rounded corners.
class RoundedRowBar : public TabBarViewable {
 public:
  // Equal-width distribution gives every item the same share of the bar's width; a corner radius
  // of 24 leaves the corners transparent, so the white root view shows through there.
  RoundedRowBar() : row_(std::make_shared<UIStackView>()) {
    row_->setDistribution(UIStackView::Distribution::fillEqually);
    row_->setTranslatesAutoresizingMaskIntoConstraints(false);
    setBackgroundColor(kBarGrey);
    layer().cornerRadius = 24;
  }
  std::shared_ptr<TabBarViewDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarViewDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::vector<std::shared_ptr<TabBarItemViewable>> items() const override { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItemViewable>> items) override {
    // The row is added and pinned to the bar's left, right and top only while it has not been
    // added yet; its height is the bar's height of 64.
    if (row_->superview().get() != this) {
      addSubview(row_);
      NSLayoutConstraint::activate({
          row_->leftAnchor().constraintEqualTo(leftAnchor()),
          row_->rightAnchor().constraintEqualTo(rightAnchor()),
          row_->topAnchor().constraintEqualTo(topAnchor()),
          row_->heightAnchor().constraintEqualToConstant(height()),
      });
    }
    items_ = std::move(items);
    for (const auto& item : items_) row_->addArrangedSubview(item);
  }
  double height() const override { return 64; }
  // Marks only the item at index as selected and all others normal; the second argument is
  // ignored.
  void select(int index, bool) override {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      items_[i]->setState(static_cast<int>(i) == index ? TabBarItemState::selected
                                                       : TabBarItemState::normal);
    }
  }

 private:
  std::shared_ptr<UIStackView> row_;
  std::weak_ptr<TabBarViewDelegate> delegate_;
  std::vector<std::shared_ptr<TabBarItemViewable>> items_;
};

// A child screen of one colour with a white title label in its middle.
std::shared_ptr<UIViewController> colouredScreen(const Color& color, const std::string& title) {
  auto controller = std::make_shared<UIViewController>();
  controller->view()->setBackgroundColor(color);
  auto label = std::make_shared<UILabel>();
  label->setText(title);
  label->setTextColor(kWhite);
  label->setFont(Font::boldSystemFont(40));
  // The test finds the label by this identifier to measure its frame in the rendered image.
  label->accessibilityIdentifier = "title";
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  controller->view()->addSubview(label);
  NSLayoutConstraint::activate({
      label->centerXAnchor().constraintEqualTo(controller->view()->centerXAnchor()),
      label->centerYAnchor().constraintEqualTo(controller->view()->centerYAnchor()),
  });
  return controller;
}

TabBarItem tab(const std::string& id, const std::shared_ptr<UIViewController>& screen) {
  auto item = IconTabBarItemView::make(id, std::nullopt);
  // Black item colour is what the dark-pixel count on the grey bar detects.
  item->setColor(Color::black());
  return {id, screen, item};
}

Rect frameInWindow(const UIView& view, const UIWindow& window) {
  return view.convertRectTo(view.bounds(), &window);
}

TEST_F(RenderTest, TabBarScreenShowsSelectedChildLabelAndRoundedBar) {
  auto first = colouredScreen(kRed, "First");
  auto second = colouredScreen(kBlue, "Second");
  auto bar = std::make_shared<RoundedRowBar>();
  auto tabs = std::make_shared<TabBarViewController>(
      TabBarViewController::ChildLayout::barPinned(0), false,
      TabBarViewController::TabPivot::bottomSafeArea, bar,
      std::vector<TabBarItem>{tab("Home", first), tab("Scan", second)});
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(tabs);
  tabs->view()->setBackgroundColor(kWhite);
  // The controller's root view is white, so any area not covered by the child or the bar, such as
  // the bar's rounded corners, renders white.
  window->makeKeyAndVisible();
  window->layoutIfNeeded();

  struct Step {
    int index;
    Color shown;
    std::shared_ptr<UIViewController> screen;
  };
  for (const Step& step : {Step{0, kRed, first}, Step{1, kBlue, second}}) {
    tabs->selectTabAtIndex(step.index, false);
    window->layoutIfNeeded();
    // Rendering at scale 2 means half-point steps in the title scan below visit each image pixel
    // once.
    const Data png = renderViewToPNG(*window, 2);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      FileManager::writeAtomically(
          std::filesystem::path(folder) / ("tab_screen_" + std::to_string(step.index) + ".png"),
          png);
    }
    const Image image = Image::decode(png, 2);
    const Rect content = frameInWindow(*step.screen->view(), *window);
    const Rect barFrame = frameInWindow(*bar, *window);
    // These guards make sure the sample points below lie inside a real content area and a bar of
    // the expected 64-point height.
    ASSERT_GT(content.height(), 600);
    ASSERT_NEAR(barFrame.height(), 64, 1e-6);

    // The selected child fills the content area; its white title is drawn in
    // its label's frame.
    EXPECT_TRUE(colorNear(colorAt(image, content.minX() + 10, content.minY() + 10), step.shown));
    std::shared_ptr<UIView> title;
    for (const auto& view : step.screen->view()->subviews()) {
      if (view->accessibilityIdentifier == "title") title = view;
    }
    ASSERT_TRUE(title);
    const Rect titleFrame = frameInWindow(*title, *window);
    int whitePixels = 0;
    // Counts white pixels within the title label's frame; more than 200 shows the text was drawn,
    // not just the background.
    for (double y = titleFrame.minY(); y < titleFrame.maxY(); y += 0.5) {
      for (double x = titleFrame.minX(); x < titleFrame.maxX(); x += 0.5) {
        if (colorNear(colorAt(image, x, y), kWhite, 0.1)) ++whitePixels;
      }
    }
    EXPECT_GT(whitePixels, 200) << step.index;

    // The bar is grey, with dark item titles, and its rounded corners show
    // the white screen beneath.
    EXPECT_TRUE(colorNear(colorAt(image, barFrame.midX(), barFrame.minY() + 3), kBarGrey));
    EXPECT_GT(darkPixels(image, barFrame), 100);
    // One point inside opposite corners lies outside the 24-point rounding, so the white root view
    // beneath must show there.
    EXPECT_TRUE(colorNear(colorAt(image, barFrame.minX() + 1, barFrame.minY() + 1), kWhite));
    EXPECT_TRUE(colorNear(colorAt(image, barFrame.maxX() - 1, barFrame.maxY() - 1), kWhite));
  }
}

}  // namespace
}  // namespace tz::testing
